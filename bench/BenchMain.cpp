// The benchmark program: Google Benchmark's usual command line (--benchmark_filter=eval/E1 and
// the like), then each family's table of figures side by side. A family adds one Register call.
#include "Base64Benchmarks.h"
#include "BinaryBenchmarks.h"
#include "EvalBenchmarks.h"
#include "FigureTable.h"
#include "FileBenchmarks.h"
#include "LoggerBenchmarks.h"
#include "NumericBenchmarks.h"
#include "ProgramBenchmarks.h"

#include <benchmark/benchmark.h>

#include <iostream>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    lvrbench::RegisterEvalBenchmarks();
    lvrbench::RegisterNumericBenchmarks();
    lvrbench::RegisterLoggerBenchmarks();
    lvrbench::RegisterBase64Benchmarks();
    lvrbench::RegisterFileBenchmarks();
    lvrbench::RegisterBinaryBenchmarks();
    lvrbench::RegisterProgramBenchmarks();
    lvrbench::FigureTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    table.Print(std::cout);
    benchmark::Shutdown();
    return 0;
}
