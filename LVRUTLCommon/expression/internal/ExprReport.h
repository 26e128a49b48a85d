// The one funnel of the expression language's reports: the scanner's malformed literals, the
// parser's syntax errors and the evaluator's failures all reach the message handler here, with
// the six texts "", "", subject, "", "", "" and the reason a listener reads beside them.
// Thread-safe as the handler is. Not installed.
#pragma once

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

namespace lvrutl::internal {

using ExprReason = LVRUTLMessage::LVRMESSAGE_REASON;

void ExprReport(LVRUTLMessage::LVRMESSAGE_SEVERITY severity, ExprReason reason,
                const ZURUnicodeString& subject);

// A report of severity 1, the severity of every syntax and evaluation error.
void ExprReportError(ExprReason reason, const char* subject);

// The parser's and the scanner's forms: a syntax error at severity 1, a malformed literal at
// severity 2.
void ExprReport(LVRUTLMessage::LVRMESSAGE_SEVERITY severity, const ZURUnicodeString& subject);
void ExprReportError(const char* subject);

// A text that would grow longer than a string may be, reported under the built-in's name; false,
// which fails the evaluation.
bool ExprRefuseTooLong(const char* name);

// The errno rule of the built-ins that call the C library: clear errno right before the call,
// then ask this after the call and the arithmetic that follows it. True (after reporting under
// name, with the reason errno gives) when errno was set, which fails the evaluation.
bool ExprErrnoReported(const char* name);

// Holds back the calling thread's reports while it lives, counting them instead: compiled
// evaluation tries a computation this way and, when it fails, redoes it with the reports. Holds
// nest; one thread.
class ExprReportHold {
public:
    ExprReportHold();
    ~ExprReportHold();
    ExprReportHold(const ExprReportHold&) = delete;
    ExprReportHold& operator=(const ExprReportHold&) = delete;

    // Whether a report was held back since this hold began.
    bool Held() const;

private:
    unsigned long long heldBefore_;
};

}  // namespace lvrutl::internal
