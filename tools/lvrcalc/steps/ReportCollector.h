// ReportCollector: gathers the reports that the expression library sends to its message handler
// while it parses or evaluates, so that lvrcalc can show them next to the expression. The
// process-wide listener is installed while any collector lives; each report goes to the
// collector created last on the thread that reports, so that every worker thread has its own.
// A collector is used by the thread that created it.
#pragma once

#include <string>
#include <vector>

namespace lvrcalc {

class ReportCollector {
public:
    struct Report {
        int severity;
        int reason;  // an LVRUTLMessage::LVRMESSAGE_REASON
        // The report's subject (remaining input, a variable pattern, a function name); may be
        // empty.
        std::string subject;
    };

    ReportCollector();
    ~ReportCollector();
    ReportCollector(const ReportCollector&) = delete;
    ReportCollector& operator=(const ReportCollector&) = delete;

    // The reports received since the last Clear, oldest first.
    const std::vector<Report>& reports() const { return reports_; }
    // Why an evaluation failed, from the reports since the last Clear: each report's reason
    // ("division by zero") with its subject, "; " between them; "evaluation failed" when no
    // report tells.
    std::string FailureReason() const;
    void Clear() { reports_.clear(); }

private:
    friend struct ReportCollectorListener;

    std::vector<Report> reports_;
    ReportCollector* previous_;  // the thread's collector before this one
};

}  // namespace lvrcalc
