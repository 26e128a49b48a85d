/*
 * Gathers benchmark results while they are reported to the console and later prints them as
 * tables. ReportRuns stores one figure per benchmark name; after the run, Print hands the finished
 * table to the printers that the families added at registration, and they look figures up by name.
 * Failed runs keep their error text and appear as empty cells.
 */
#include "FigureTable.h"

#include <charconv>

namespace lvrbench {
namespace {

std::vector<TablePrinter>& Printers() {
    static std::vector<TablePrinter> printers;
    return printers;
}

}  // namespace

// A counter that was not set reads as 0.0, which RatioCell treats as no peer.
double FigureTable::Figure::Counter(const char* name) const {
    const auto found = counters.find(name);
    return found == counters.end() ? 0.0 : found->second;
}

void FigureTable::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // With --benchmark_repetitions the median follows the repetitions and stands for them.
        if (run.run_type != Run::RT_Iteration && run.aggregate_name != "median") {
            continue;
        }
        Figure& figure = figures_[run.run_name.function_name];
        figure.error = run.error_occurred ? run.error_message : std::string();
        // Later repetitions and the median overwrite the same entry, so old counters must go.
        figure.counters.clear();
        for (const auto& [name, counter] : run.counters) {
            figure.counters[name] = counter.value;
        }
    }
}

const FigureTable::Figure* FigureTable::Find(const std::string& name) const {
    const auto found = figures_.find(name);
    if (found == figures_.end() || !found->second.error.empty()) {
        return nullptr;
    }
    return &found->second;
}

// The map is sorted, so if a name starts with prefix, the first key not below prefix does too.
// Failed runs count as well.
bool FigureTable::HasRunWithPrefix(const std::string& prefix) const {
    const auto first = figures_.lower_bound(prefix);
    return first != figures_.end() && first->first.compare(0, prefix.size(), prefix) == 0;
}

void FigureTable::Print(std::ostream& out) const {
    for (const TablePrinter& printer : Printers()) {
        printer(*this, out);
    }
    // Errors come after the tables and explain their empty cells.
    for (const auto& [name, figure] : figures_) {
        if (!figure.error.empty()) {
            out << "\n" << name << ": " << figure.error;
        }
    }
    out << '\n';
}

void AddTablePrinter(TablePrinter printer) {
    Printers().push_back(std::move(printer));
}

std::string Fixed(double value, int decimals) {
    char digits[64];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    return std::string(digits, written.ptr);
}

// 3e-9 against 2e-9 gives 1.50. A peer at zero gives the empty cell, which avoids a division by
// zero.
std::string RatioCell(const FigureTable& table, const std::string& name,
                      const std::string& peerName, const char* counter) {
    const FigureTable::Figure* figure = table.Find(name);
    const FigureTable::Figure* peer = table.Find(peerName);
    if (figure == nullptr || peer == nullptr || peer->Counter(counter) <= 0.0) {
        return kEmptyCell;
    }
    return Fixed(figure->Counter(counter) / peer->Counter(counter), 2);
}

}  // namespace lvrbench
