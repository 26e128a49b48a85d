// ReportSink: the library's reports made on one thread, collected while a sink is installed on
// that thread. The module installs its listener once, at import; reports made on a thread without
// a sink (the worker threads of a column evaluation) are dropped. A sink belongs to the thread
// that made it and sinks nest: the innermost one collects.
#pragma once

#include <string>
#include <vector>

namespace lvrpy {

class ReportSink {
public:
    ReportSink();
    ~ReportSink();
    ReportSink(const ReportSink&) = delete;
    ReportSink& operator=(const ReportSink&) = delete;

    struct Report {
        int severity;
        // The report's subject (remaining input, a name); may be empty.
        std::string subject;
    };

    // The reports received so far, oldest first.
    const std::vector<Report>& reports() const { return reports_; }

    // The subjects that are not empty, joined by "; "; empty when there are none.
    std::string Subjects() const;

    // Makes the sinks hear the library's reports; once per process.
    static void InstallListener();

private:
    friend struct ReportSinkListener;

    std::vector<Report> reports_;
    ReportSink* outer_;
};

}  // namespace lvrpy
