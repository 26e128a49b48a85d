#include "steps/ReportCollector.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"

#include <atomic>

namespace lvrcalc {
namespace {

thread_local ReportCollector* t_collector = nullptr;
std::atomic<int> g_collectors{0};

}  // namespace

struct ReportCollectorListener {
    // Reports of the expression language carry their subject in the third text alone.
    static void Receive(void*, LVRUTLMessage::LVRMESSAGE_SEVERITY severity, const ZURUnicodeString&,
                        const ZURUnicodeString&, const ZURUnicodeString& subject,
                        const ZURUnicodeString&, const ZURUnicodeString&, const ZURUnicodeString&) {
        if (t_collector != nullptr) {
            t_collector->reports_.push_back(
                {severity, LVRUTLMessage::ReportReason(), subject.ConvertToChar()});
        }
    }
};

std::string ReportCollector::FailureReason() const {
    std::string reason;
    for (const Report& report : reports_) {
        std::string part = report.subject;
        if (report.reason != LVRUTLMessage::LVRMESSAGE_REASON_NONE) {
            const char* text = LVRUTLMessage::ReasonText(
                static_cast<LVRUTLMessage::LVRMESSAGE_REASON>(report.reason));
            part = part.empty() ? text : std::string(text) + " (" + part + ")";
        }
        if (!part.empty() && reason.find(part) == std::string::npos) {
            reason += (reason.empty() ? "" : "; ") + part;
        }
    }
    return reason.empty() ? "evaluation failed" : reason;
}

ReportCollector::ReportCollector() : previous_(t_collector) {
    t_collector = this;
    if (g_collectors++ == 0) {
        LVRUTLMessage::SetListener(&ReportCollectorListener::Receive, nullptr);
    }
}

ReportCollector::~ReportCollector() {
    t_collector = previous_;
    if (--g_collectors == 0) {
        LVRUTLMessage::SetListener(nullptr, nullptr);
    }
}

}  // namespace lvrcalc
