// FigureTable: a console reporter that also keeps every benchmark's counters (with
// --benchmark_repetitions, those of the median) and, once every benchmark has run, lets each
// family of benchmarks print its figures side by side as a Markdown table, ready for
// bench/README.md. A family registers its benchmarks and a printer; the printers
// run in registration order. Used by the main thread only.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace lvrbench {

class FigureTable : public benchmark::ConsoleReporter {
public:
    struct Figure {
        std::map<std::string, double> counters;  // the benchmark's counters, by name
        std::string error;                       // non-empty when the benchmark was skipped

        // The counter's value; 0 when the benchmark did not set it.
        double Counter(const char* name) const;
    };

    void ReportRuns(const std::vector<Run>& runs) override;

    // The figures of a benchmark that ran, by its name without the suffixes Google Benchmark adds
    // (so "parse/E1" and not "parse/E1/manual_time"); null when it did not run or was skipped.
    const Figure* Find(const std::string& name) const;
    // Whether any benchmark whose name begins with prefix ran or was skipped, so that a filtered
    // run prints only its own rows.
    bool HasRunWithPrefix(const std::string& prefix) const;
    // Every family's table, then why the skipped benchmarks were skipped.
    void Print(std::ostream& out) const;

private:
    std::map<std::string, Figure> figures_;  // by benchmark name
};

// A family's printer: writes its table (nothing when none of its benchmarks ran).
using TablePrinter = std::function<void(const FigureTable&, std::ostream&)>;
void AddTablePrinter(TablePrinter printer);

// Text helpers for the printers.
constexpr const char* kEmptyCell = "–";
std::string Fixed(double value, int decimals);
// figure / peer of the named counter, or the empty cell when either is missing.
std::string RatioCell(const FigureTable& table, const std::string& name,
                      const std::string& peerName, const char* counter);

}  // namespace lvrbench
