// ReportCollector: gathers the reports that the expression library makes while it parses or
// evaluates on this thread, through the library's capture, so that lvrcalc can show them next to
// the expression, and says why an evaluation failed. A collector is used by the thread that
// created it, and every worker thread has its own.
#pragma once

#include "LVRUTLCommon/diagnostics/LVRUTLReportCapture.h"

#include <string>
#include <vector>

namespace lvrcalc {

class ReportCollector {
public:
    using Report = LVRUTLReportCapture::Report;

    // The reports received since the last Clear, oldest first.
    const std::vector<Report>& reports() const { return capture_.reports(); }
    // Why an evaluation failed, from the reports since the last Clear: each report's reason
    // ("division by zero") with its subject, "; " between them; "evaluation failed" when no
    // report tells.
    std::string FailureReason() const;
    void Clear() { capture_.Clear(); }

private:
    LVRUTLReportCapture capture_;
};

}  // namespace lvrcalc
