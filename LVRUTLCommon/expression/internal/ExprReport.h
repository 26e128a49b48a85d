// The one funnel of the expression language's reports: the scanner's malformed literals, the
// parser's syntax errors and the evaluator's failures all reach the message handler here, with
// the six texts "", "", subject, "", "", "". Thread-safe as the handler is. Not installed.
#pragma once

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

namespace lvrutl::internal {

void ExprReport(LVRUTLMessage::LVRMESSAGE_SEVERITY severity, const ZURUnicodeString& subject);

// A report of severity 1, the severity of every syntax and evaluation error.
void ExprReportError(const char* subject);

// The errno rule of the built-ins that call the C library: clear errno right before the call,
// then ask this after the call and the arithmetic that follows it. True (after reporting under
// name) when errno was set, which fails the evaluation.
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
