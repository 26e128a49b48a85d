// FigureTable: a console reporter that also keeps each benchmark's figures and, once every
// benchmark has run, prints them side by side: per formula the parse cost, the nanoseconds per
// record and allocations per evaluation of every engine, and the ratios to the peers. Written as
// a Markdown table, ready for bench/README.md. Used by the main thread only.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace lvrbench {

class FigureTable : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Prints the table and, under it, why the empty cells are empty.
    void Print(std::ostream& out) const;

private:
    struct Figure {
        double perRecordNs = 0.0;
        double allocations = 0.0;
        double perParseUs = 0.0;
        std::string error;  // non-empty when the benchmark was skipped
    };

    // Whether any benchmark of the formula ran (or was skipped), so that a filtered run prints
    // only its own rows.
    bool HasRun(const std::string& formulaId) const;
    const Figure* Find(const std::string& name) const;
    std::string Cell(const std::string& name) const;
    std::string Ratio(const std::string& name, const std::string& peerName) const;

    std::map<std::string, Figure> figures_;  // by benchmark name
};

}  // namespace lvrbench
