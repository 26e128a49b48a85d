// The benchmark program: Google Benchmark's usual command line (--benchmark_filter=eval/E1 and
// the like), then the table of figures side by side.
#include "EvalBenchmarks.h"
#include "FigureTable.h"

#include <benchmark/benchmark.h>

#include <iostream>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    lvrbench::RegisterBenchmarks();
    lvrbench::FigureTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    table.Print(std::cout);
    benchmark::Shutdown();
    return 0;
}
