// LVRUTLMessage: the entry point through which library code reports problems to a user. The
// handler itself is inert and returns 0; a host, test or tool that wants to see the reports
// installs one process-wide listener, which can also ask why a report was made (ReportReason), or
// keeps the reports of one thread for a while in an LVRUTLReportCapture. Stateless apart from
// that listener and the threads' captures; any thread may report.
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

    // Why the library made a report, so that a host can tell failures apart without reading the
    // texts. The values are stable: new reasons are only ever added at the end.
    enum LVRMESSAGE_REASON : std::int32_t {
        // No reason given: a report made through the six-text form, as hosts make them.
        LVRMESSAGE_REASON_NONE = 0,
        // Parsing: text that is not an expression (a missing operand or parenthesis, text that
        // no rule reads).
        LVRMESSAGE_REASON_SYNTAX = 1,
        // Parsing: a string literal without its closing quote or with a bad escape.
        LVRMESSAGE_REASON_MALFORMED_LITERAL = 2,
        // Parsing: the warning that '^' is the bitwise exclusive or (the parse goes on).
        LVRMESSAGE_REASON_CARET_IS_XOR = 3,
        // Parsing: the host does not accept the variable's name; evaluation: the host does not
        // know the variable (its text hook answered false).
        LVRMESSAGE_REASON_UNKNOWN_VARIABLE = 4,
        // Parsing or evaluation: text nested, or a tree, deeper than the limit of 200 levels.
        LVRMESSAGE_REASON_TOO_DEEP = 5,
        // Evaluation: '/' or '%' with a zero divisor.
        LVRMESSAGE_REASON_DIVISION_BY_ZERO = 6,
        // Evaluation: a mathematics routine outside its domain (sqrt(-1), asin(2)).
        LVRMESSAGE_REASON_MATH_DOMAIN = 7,
        // Evaluation: a result too large or too small for a real, or a pole (exp(1000), log(0)).
        LVRMESSAGE_REASON_MATH_RANGE = 8,
        // Evaluation: an argument outside what the built-in accepts (a date that does not exist,
        // a field width of format beyond its limit).
        LVRMESSAGE_REASON_ARGUMENT_OUT_OF_RANGE = 9,
        // Evaluation: a format of sprintf that does not take exactly one real.
        LVRMESSAGE_REASON_BAD_FORMAT = 10,
        // Evaluation: a text that would be longer than a string may be (ZURUnicodeString).
        LVRMESSAGE_REASON_TEXT_TOO_LONG = 11,
        // Evaluation: a call of a host or product function that nobody provides.
        LVRMESSAGE_REASON_FUNCTION_UNAVAILABLE = 12,
        // Evaluation: the host's text hook of a function answered false.
        LVRMESSAGE_REASON_FUNCTION_FAILED = 13,
        // Evaluation: a node with an unknown code or a wrong number of children.
        LVRMESSAGE_REASON_MALFORMED_TREE = 14,
        // Evaluation: the operating system failed the library (the clock, the command shell).
        LVRMESSAGE_REASON_SYSTEM_FAILURE = 15,
        // Parsing: a call of a function that neither the host nor the library has.
        LVRMESSAGE_REASON_UNKNOWN_FUNCTION = 16,
        // Parsing: a parenthesis or a call's argument list not closed by ')'.
        LVRMESSAGE_REASON_MISSING_PARENTHESIS = 17,
        // Parsing: a call with fewer or more arguments than its function takes.
        LVRMESSAGE_REASON_ARGUMENT_COUNT = 18,
        // Parsing: a report that only says where an error reported just before it surfaced (the
        // text left at an enclosing operand); a listener that shows causes may skip it.
        LVRMESSAGE_REASON_FOLLOW_UP = 19,
    };
    // One more than the last reason.
    static constexpr std::int32_t kReasonCount = 20;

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
    // the third, and the last three empty. Hands the report to the reporting thread's innermost
    // LVRUTLReportCapture, if one lives, then to the listener, if one is set, and returns 0
    // whatever they do.
    static std::int32_t LVRMessageHandler(LVRMESSAGE_SEVERITY severity, const ZURUnicodeString& t1,
                                          const ZURUnicodeString& t2, const ZURUnicodeString& t3,
                                          const ZURUnicodeString& t4, const ZURUnicodeString& t5,
                                          const ZURUnicodeString& t6);

    // The same report with its reason, which a listener reads with ReportReason. The library
    // makes every one of its reports this way; the six-text form above reports reason NONE.
    static std::int32_t LVRMessageHandler(LVRMESSAGE_SEVERITY severity, LVRMESSAGE_REASON reason,
                                          const ZURUnicodeString& t1, const ZURUnicodeString& t2,
                                          const ZURUnicodeString& t3, const ZURUnicodeString& t4,
                                          const ZURUnicodeString& t5, const ZURUnicodeString& t6);

    // The reason of the report whose listener is running on the calling thread; NONE outside a
    // listener's call. A report that the listener itself makes has its own reason until it
    // returns.
    static LVRMESSAGE_REASON ReportReason();

    // A short lower-case text for reason ("division by zero"), a static string; "unknown reason"
    // for a value outside the enumeration.
    static const char* ReasonText(LVRMESSAGE_REASON reason);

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
