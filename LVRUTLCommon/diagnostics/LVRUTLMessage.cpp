#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"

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

}  // namespace

std::int32_t LVRUTLMessage::LVRMessageHandler(
    LVRMESSAGE_SEVERITY severity, const ZURUnicodeString& t1, const ZURUnicodeString& t2,
    const ZURUnicodeString& t3, const ZURUnicodeString& t4, const ZURUnicodeString& t5,
    const ZURUnicodeString& t6) {
    // Called outside the lock, so a listener may itself report or replace the listener.
    const Registration current = CurrentRegistration();
    if (current.listener == nullptr) {
        return 0;
    }
    current.listener(current.context, severity, t1, t2, t3, t4, t5, t6);
    return 0;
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
