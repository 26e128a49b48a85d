// The logger's benchmarks: lines logged per second from 1 and from 8 threads at once
// (logger/1 thread, logger/8 threads), each line written and flushed to the log file and to
// standard output, which is sent to /dev/null while they run. The log file goes to a scratch
// folder of the temporary directory. Registered and printed on the main thread.
#pragma once

#include <ostream>

namespace lvrbench {

class FigureTable;

constexpr const char* kLinesPerSecondCounter = "lines/s";

// Registers the benchmarks and their table printer.
void RegisterLoggerBenchmarks();
void PrintLoggerTable(const FigureTable& table, std::ostream& out);

}  // namespace lvrbench
