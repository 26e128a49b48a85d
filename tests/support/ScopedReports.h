// A recorder of the library's reports for the tests: every report that reaches the message
// handler while it lives, through the handler's listener. One recorder at a time, on the thread
// that runs the test.
#pragma once

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"

#include <cstddef>
#include <string>
#include <vector>

namespace lvrutltest {

struct Report {
    LVRUTLMessage::LVRMESSAGE_SEVERITY severity;
    std::string subject;  // the third text, cut after ScopedReports::kKeptSubject bytes
    bool othersEmpty;     // the five other texts are empty, as in every report of the library
    LVRUTLMessage::LVRMESSAGE_REASON reason;  // ReportReason() while the listener ran
};

class ScopedReports {
public:
    // Subjects longer than this are cut, so that a million-level text reported dozens of times
    // does not fill the memory.
    static constexpr std::size_t kKeptSubject = 4096;

    ScopedReports();
    ~ScopedReports();
    ScopedReports(const ScopedReports&) = delete;
    ScopedReports& operator=(const ScopedReports&) = delete;

    // The subject of every report, in order. Adds a test failure for a report whose other texts
    // are not empty.
    std::vector<std::string> Subjects() const;
    // The same, and a test failure for a report of another severity than 1, which every
    // evaluation report has.
    std::vector<std::string> ErrorSubjects() const;
    std::vector<LVRUTLMessage::LVRMESSAGE_SEVERITY> Severities() const;
    std::vector<LVRUTLMessage::LVRMESSAGE_REASON> Reasons() const;

    std::vector<Report> reports;
};

}  // namespace lvrutltest
