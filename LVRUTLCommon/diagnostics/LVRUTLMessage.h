// LVRUTLMessage: the entry point through which library code reports problems to a user. The
// handler itself is inert and returns 0; a host, test or tool that wants to see the reports
// installs one process-wide listener. Stateless apart from that listener; any thread may report.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURListValZURUnicodeString.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <cstdint>

class LVRUTL_API LVRUTLMessage {
public:
    // Any 32-bit value is a valid severity; the library itself reports only the two named here.
    enum LVRMESSAGE_SEVERITY : std::int32_t {
        // A syntax or evaluation error of the expression language.
        LVRMESSAGE_SEVERITY_ERROR = 1,
        // A malformed string literal found while scanning an expression.
        LVRMESSAGE_SEVERITY_MALFORMED_LITERAL = 2,
    };

    // Observer of six-text reports. context is the pointer given to SetListener. The texts are
    // valid only during the call. A listener must not throw, and it may be called from any thread
    // that reports, also from several at once.
    using Listener = void (*)(void* context, LVRMESSAGE_SEVERITY severity,
                              const ZURUnicodeString& t1, const ZURUnicodeString& t2,
                              const ZURUnicodeString& t3, const ZURUnicodeString& t4,
                              const ZURUnicodeString& t5, const ZURUnicodeString& t6);

    LVRUTLMessage() = default;
    LVRUTLMessage& operator=(const LVRUTLMessage&) { return *this; }
    LVRUTLMessage& operator=(LVRUTLMessage&&) noexcept { return *this; }

    // Reports a problem. The library always passes severity 1 or 2, the first two texts empty, the
    // subject of the report (remaining input, a variable pattern, a function name) or nothing as
    // the third, and the last three empty. Passes the report to the listener, if one is set, and
    // returns 0 whatever it does.
    static std::int32_t LVRMessageHandler(LVRMESSAGE_SEVERITY severity, const ZURUnicodeString& t1,
                                          const ZURUnicodeString& t2, const ZURUnicodeString& t3,
                                          const ZURUnicodeString& t4, const ZURUnicodeString& t5,
                                          const ZURUnicodeString& t6);

    // The list form, kept for hosts; the library never calls it. It does not reach the listener,
    // whose shape is that of the six-text form. Returns 0.
    static std::int32_t LVRMessageHandler(LVRMESSAGE_SEVERITY severity, const char* a,
                                          const char* b, const ZURListValZURUnicodeString& list);

    // Installs listener, with the context it receives, in place of the previous one; a null
    // listener restores the inert handler. Safe while other threads report: every report sees
    // either the old listener with its context or the new one with its own. A report already
    // under way when this returns may still finish in the old listener.
    static void SetListener(Listener listener, void* context);
};
