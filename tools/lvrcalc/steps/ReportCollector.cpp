#include "steps/ReportCollector.h"

namespace lvrcalc {

std::string ReportCollector::FailureReason() const {
    std::string reason;
    for (const Report& report : reports()) {
        std::string part = report.subject();
        if (report.reason != LVRUTLMessage::LVRMESSAGE_REASON_NONE) {
            const char* text = LVRUTLMessage::ReasonText(report.reason);
            part = part.empty() ? text : std::string(text) + " (" + part + ")";
        }
        if (!part.empty() && reason.find(part) == std::string::npos) {
            reason += (reason.empty() ? "" : "; ") + part;
        }
    }
    return reason.empty() ? "evaluation failed" : reason;
}

}  // namespace lvrcalc
