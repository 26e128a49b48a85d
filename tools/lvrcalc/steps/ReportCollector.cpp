/*
 * Gives a failed evaluation a reason text that is never empty.
 */
#include "steps/ReportCollector.h"

namespace lvrcalc {

std::string ReportCollector::FailureReason() const {
    const std::string reason = LVRUTLReportCapture::Describe(reports());
    return reason.empty() ? "evaluation failed" : reason;
}

}  // namespace lvrcalc
