// lvrcalc's interactive mode: reads expressions from the terminal with line editing and history
// (libedit) and runs each line as RunInteractiveLine does. Uses the host and collector it is
// given; one thread. Lines read from standard input when it is no terminal run the same way.
#pragma once

#include <iosfwd>

namespace lvrcalc {

class RecordHost;
class ReportCollector;
struct ExpressionStyle;

// Runs until end of input (Ctrl-D), quit or exit and returns exit status 0.
int RunInteractive(RecordHost& host, ReportCollector& reports, const ExpressionStyle& style);

// Runs each line of in, one expression or command per line, until its end or quit or exit. A
// line that prints nothing, blank or failing (its message goes to standard error), prints an
// empty line, so that the results stay aligned with the lines. Returns the highest status of
// the lines.
int RunLines(RecordHost& host, ReportCollector& reports, const ExpressionStyle& style,
             std::istream& in);

}  // namespace lvrcalc
