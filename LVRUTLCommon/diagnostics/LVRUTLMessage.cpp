#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"

#include "LVRUTLCommon/diagnostics/LVRUTLReportCapture.h"
#include "LVRUTLCommon/platform/internal/ThreadSlot.h"

#include <mutex>

namespace {

// The listener and its context change together, so they share one lock rather than two atomics
// that a report could read half-updated.
struct Registration {
    LVRUTLMessage::Listener listener = nullptr;
    void* context = nullptr;
};

std::mutex registrationMutex;
Registration registration;

Registration CurrentRegistration() {
    const std::lock_guard<std::mutex> lock(registrationMutex);
    return registration;
}

// The reason of the report whose listener runs on this thread.
struct ReasonSlot {
    LVRUTLMessage::LVRMESSAGE_REASON reason = LVRUTLMessage::LVRMESSAGE_REASON_NONE;
};

// Sets the thread's reason for the length of one listener call and puts back the one before it,
// which a listener that reports nests inside.
class ReasonDuringCall {
public:
    explicit ReasonDuringCall(LVRUTLMessage::LVRMESSAGE_REASON reason)
        : slot_(lvrutl::internal::ThreadSlot<ReasonSlot>()), outer_(slot_.reason) {
        slot_.reason = reason;
    }
    ~ReasonDuringCall() { slot_.reason = outer_; }
    ReasonDuringCall(const ReasonDuringCall&) = delete;
    ReasonDuringCall& operator=(const ReasonDuringCall&) = delete;

private:
    ReasonSlot& slot_;
    LVRUTLMessage::LVRMESSAGE_REASON outer_;
};

// Row i describes reason i.
constexpr const char* kReasonTexts[] = {
    "no reason given",
    "syntax error",
    "malformed string literal",
    "'^' is the bitwise exclusive or",
    "unknown variable",
    "nested deeper than the limit of 200 levels",
    "division by zero",
    "math domain error",
    "math range error",
    "argument out of range",
    "bad format",
    "text too long",
    "function unavailable",
    "function failed",
    "malformed tree",
    "system failure",
    "unknown function",
    "missing )",
    "wrong number of arguments",
    "follows the error reported before it",
};
static_assert(sizeof(kReasonTexts) / sizeof(kReasonTexts[0]) == LVRUTLMessage::kReasonCount,
              "one text per reason");

}  // namespace

std::int32_t LVRUTLMessage::LVRMessageHandler(
    LVRMESSAGE_SEVERITY severity, const ZURUnicodeString& t1, const ZURUnicodeString& t2,
    const ZURUnicodeString& t3, const ZURUnicodeString& t4, const ZURUnicodeString& t5,
    const ZURUnicodeString& t6) {
    return LVRMessageHandler(severity, LVRMESSAGE_REASON_NONE, t1, t2, t3, t4, t5, t6);
}

std::int32_t LVRUTLMessage::LVRMessageHandler(
    LVRMESSAGE_SEVERITY severity, LVRMESSAGE_REASON reason, const ZURUnicodeString& t1,
    const ZURUnicodeString& t2, const ZURUnicodeString& t3, const ZURUnicodeString& t4,
    const ZURUnicodeString& t5, const ZURUnicodeString& t6) {
    const ZURUnicodeString* const texts[] = {&t1, &t2, &t3, &t4, &t5, &t6};
    LVRUTLReportCapture::KeepOnThisThread(severity, reason, texts);
    // Called outside the lock, so a listener may itself report or replace the listener.
    const Registration current = CurrentRegistration();
    if (current.listener == nullptr) {
        return 0;
    }
    const ReasonDuringCall during(reason);
    current.listener(current.context, severity, t1, t2, t3, t4, t5, t6);
    return 0;
}

LVRUTLMessage::LVRMESSAGE_REASON LVRUTLMessage::ReportReason() {
    return lvrutl::internal::ThreadSlot<ReasonSlot>().reason;
}

const char* LVRUTLMessage::ReasonText(LVRMESSAGE_REASON reason) {
    if (reason < 0 || reason >= kReasonCount)
        return "unknown reason";
    return kReasonTexts[reason];
}

std::int32_t LVRUTLMessage::LVRMessageHandler(LVRMESSAGE_SEVERITY /*severity*/, const char* /*a*/,
                                              const char* /*b*/,
                                              const ZURListValZURUnicodeString& /*list*/) {
    return 0;
}

void LVRUTLMessage::SetListener(Listener listener, void* context) {
    const std::lock_guard<std::mutex> lock(registrationMutex);
    registration = Registration{listener, context};
}
