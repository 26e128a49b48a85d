#include "LoggerBenchmarks.h"

#include "FigureTable.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "LVRUTLCommon/diagnostics/LVRUTLLogger.h"

namespace lvrbench {
namespace {

constexpr int kThreadCounts[] = {1, 8};

std::string BenchmarkName(int threads) {
    return "logger/" + std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}

// The log folder, made before the first message so that the logger opens its file there;
// empty when it could not be made (the file then goes to the current directory).
std::string& LogFolder() {
    static std::string folder;
    return folder;
}

void MakeLogFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "LVRUTLLoggerBench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return;
    }
    LogFolder() = pattern;
    setenv("LOGFILE_LOCATION", pattern.c_str(), 1);
}

int& SavedStandardOutput() {
    static int saved = -1;
    return saved;
}

void SendStandardOutputToNull(const benchmark::State& /*state*/) {
    if (LogFolder().empty()) {
        MakeLogFolder();
    }
    std::fflush(stdout);
    SavedStandardOutput() = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
}

// The log file is unlinked, not closed (the logger keeps it open): it grows until the program
// ends, but takes no room afterwards.
void RestoreStandardOutput(const benchmark::State& /*state*/) {
    std::fflush(stdout);
    ::dup2(SavedStandardOutput(), STDOUT_FILENO);
    ::close(SavedStandardOutput());
    std::error_code ignored;
    std::filesystem::remove_all(LogFolder(), ignored);
}

// A message of a typical length; with the stamp, the level and the line feed the file line is 95
// bytes.
void LoggerBenchmark(benchmark::State& state) {
    const ZURUnicodeString message("Cleaning up temporary file: /tmp/tmp_ABCDEFGHIJKLMNOP.dat");
    for (auto _ : state) {
        LVRUTLLogger::Info(message);
    }
    state.counters[kLinesPerSecondCounter] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

void RegisterLoggerBenchmarks() {
    AddTablePrinter(PrintLoggerTable);
    for (const int threads : kThreadCounts) {
        benchmark::RegisterBenchmark(BenchmarkName(threads).c_str(), LoggerBenchmark)
            ->Threads(threads)
            ->UseRealTime()
            ->Setup(SendStandardOutputToNull)
            ->Teardown(RestoreStandardOutput)
            ->Unit(benchmark::kMicrosecond);
    }
}

void PrintLoggerTable(const FigureTable& table, std::ostream& out) {
    if (!table.HasRunWithPrefix("logger/")) {
        return;
    }
    out << "\nLogger: lines per second, each flushed to the log file and to standard output "
           "(/dev/null)\n\n";
    out << "| threads | lines per second | µs per line | lines per second / 1 thread |\n"
           "|---|---|---|---|\n";
    for (const int threads : kThreadCounts) {
        const std::string name = BenchmarkName(threads);
        const FigureTable::Figure* figure = table.Find(name);
        const double rate = figure != nullptr ? figure->Counter(kLinesPerSecondCounter) : 0.0;
        out << "| " << threads << " | " << (rate > 0.0 ? Fixed(rate, 0) : kEmptyCell) << " | "
            << (rate > 0.0 ? Fixed(1e6 / rate, 2) : kEmptyCell) << " | "
            << RatioCell(table, name, BenchmarkName(1), kLinesPerSecondCounter) << " |\n";
    }
}

}  // namespace lvrbench
