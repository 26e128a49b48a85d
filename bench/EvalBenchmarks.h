// The benchmarks: the parse cost of every formula (parse/<id>) and its evaluation cost on every
// engine (eval/<id>/<engine>), registered with Google Benchmark. An evaluation benchmark first
// checks the engine's results against the compiled formula on every record; one that cannot run
// is skipped with the reason as its error message. Run on the main thread.
#pragma once

#include <ostream>

namespace lvrbench {

class FigureTable;

// Counters that the benchmarks set and the figure table reads.
constexpr const char* kPerRecordCounter = "per_record";     // seconds per record
constexpr const char* kAllocationsCounter = "allocs/eval";  // after the warm-up pass
constexpr const char* kPerParseCounter = "per_parse";       // seconds per ExprValidate

// Registers the benchmarks and their table printer.
void RegisterEvalBenchmarks();
void PrintEvalTable(const FigureTable& table, std::ostream& out);

}  // namespace lvrbench
