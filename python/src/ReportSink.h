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
        int reason;  // an LVRUTLMessage::LVRMESSAGE_REASON
        // The report's subject (remaining input, a name); may be empty.
        std::string subject;
    };

    // The reports received so far, oldest first.
    const std::vector<Report>& reports() const { return reports_; }

    // What the reports say went wrong: each reason's text ("division by zero") with its
    // subject in parentheses, or the subject alone for a report without a reason, each once,
    // joined by "; "; empty when no report tells anything.
    std::string Causes() const;

    // Makes the sinks hear the library's reports; once per process.
    static void InstallListener();

private:
    friend struct ReportSinkListener;

    std::vector<Report> reports_;
    ReportSink* outer_;
};

}  // namespace lvrpy
