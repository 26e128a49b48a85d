// lvrcalc's interactive mode: reads expressions from the terminal with line editing and history
// (libedit) and runs each line as RunInteractiveLine does. Uses the host and collector it is
// given; one thread.
#pragma once

namespace lvrcalc {

class RecordHost;
class ReportCollector;

// Runs until end of input (Ctrl-D) and returns exit status 0.
int RunInteractive(RecordHost& host, ReportCollector& reports);

}  // namespace lvrcalc
