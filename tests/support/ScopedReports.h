// The library's reports for the tests: a capture of the reports that the test's thread makes
// while it lives, with the checks every test applies to them. One thread, the one that runs the
// test; nested recorders keep the reports in the innermost.
#pragma once

#include "LVRUTLCommon/diagnostics/LVRUTLReportCapture.h"

#include <cstddef>
#include <string>
#include <vector>

namespace lvrutltest {

using Report = LVRUTLReportCapture::Report;

class ScopedReports : public LVRUTLReportCapture {
public:
    // Subjects longer than this are cut, so that a million-level text reported dozens of times
    // does not fill the memory.
    static constexpr std::size_t kKeptSubject = 4096;

    ScopedReports() : LVRUTLReportCapture(kKeptSubject) {}

    // The subject of every report, in order. Adds a test failure for a report whose other texts
    // are not empty.
    std::vector<std::string> Subjects() const;
    // The same, and a test failure for a report of another severity than 1, which every
    // evaluation report has.
    std::vector<std::string> ErrorSubjects() const;
    std::vector<LVRUTLMessage::LVRMESSAGE_SEVERITY> Severities() const;
    std::vector<LVRUTLMessage::LVRMESSAGE_REASON> Reasons() const;
};

// Whether the report carries nothing but its subject, as every report of the library does.
bool OnlySubject(const Report& report);

}  // namespace lvrutltest
