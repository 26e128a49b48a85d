/*
 * Collects the library's reports per thread: the listener appends each one to the sink the current
 * thread points at, and Causes later joins them into one line. Constructing a sink makes it
 * current and destroying it brings back the one before, so sinks must be destroyed in reverse
 * order, on their own thread.
 */
#include "ReportSink.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"

namespace lvrpy {
namespace {

thread_local ReportSink* tCurrentSink = nullptr;

}  // namespace

// Stays outside the unnamed namespace because the header befriends it by this name; otherwise it
// could not reach reports_.
struct ReportSinkListener {
    static void Listen(void*, LVRUTLMessage::LVRMESSAGE_SEVERITY severity, const ZURUnicodeString&,
                       const ZURUnicodeString&, const ZURUnicodeString& subject,
                       const ZURUnicodeString&, const ZURUnicodeString&, const ZURUnicodeString&) {
        ReportSink* sink = tCurrentSink;
        if (sink == nullptr) {
            return;
        }
        // A listener must not throw; a report that finds no memory is lost.
        try {
            sink->reports_.push_back(
                {severity, LVRUTLMessage::ReportReason(),
                 std::string(subject.ConvertToChar(),
                             static_cast<std::size_t>(subject.GetLengthInByte()))});
        } catch (...) {
        }
    }
};

ReportSink::ReportSink() : outer_(tCurrentSink) {
    tCurrentSink = this;
}

ReportSink::~ReportSink() {
    tCurrentSink = outer_;
}

std::string ReportSink::Causes() const {
    std::string line;
    for (const Report& report : reports_) {
        std::string cause = report.subject;
        if (report.reason != LVRUTLMessage::LVRMESSAGE_REASON_NONE) {
            const std::string reason = LVRUTLMessage::ReasonText(
                static_cast<LVRUTLMessage::LVRMESSAGE_REASON>(report.reason));
            // Reason "division by zero" with subject x gives "division by zero (x)".
            cause = cause.empty() ? reason : reason + " (" + cause + ")";
        }
        if (cause.empty() || line.find(cause) != std::string::npos) {
            continue;
        }
        line += (line.empty() ? "" : "; ") + cause;
    }
    return line;
}

void ReportSink::InstallListener() {
    LVRUTLMessage::SetListener(&ReportSinkListener::Listen, nullptr);
}

}  // namespace lvrpy
