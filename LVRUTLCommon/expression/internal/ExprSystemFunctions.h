// Value-mode handlers of the built-ins that reach outside the expression: the clocks, the local
// time, Julian Day Numbers and ISO dates, and the operating system's command processor. Called
// by the evaluator core only, on the evaluating thread. Not installed.
#pragma once

#include "LVRUTLCommon/expression/internal/ExprEvalInternal.h"

namespace lvrutl::internal {

// cputime, elapsedtime: read no clock; they succeed and leave result exactly as it was.
bool ExprEvalUnreadClock(const ExprOperation& op, LVRUTLExprValue* result);

// The local date and time as "Wed Jan  2 02:03:55 1980", in English whatever the locale. Fails
// with a "TIME" report when the system clock or the local-time conversion cannot answer.
bool ExprEvalTime(const ExprOperation& op, LVRUTLExprValue* result);

// The ISO date of the day number a; a day outside years 1-9999 fails with an empty report.
bool ExprEvalJulianToDate(const ExprOperation& op, LVRUTLExprValue* result);

// The day number of the ISO date text a; any other text fails after two reports, the first
// naming the text, the second empty.
bool ExprEvalDateToJulian(const ExprOperation& op, LVRUTLExprValue* result);

// Runs the command a and waits for it; the result is the command's exit status (128 plus the
// signal number when a signal ended it). Fails with a "SYSTEM" report when errno tells that the
// command could not be run or waited for; a command that runs and fails is a status, not a failure.
bool ExprEvalSystem(const ExprOperation& op, LVRUTLExprValue* result);

}  // namespace lvrutl::internal
