// The numeric family's tables: the spline's build and query costs beside GSL's with their
// ratios, and FindIndex's cost per query and per interval scanned.
#include "FigureTable.h"
#include "NumericBenchmarks.h"

#include <string>

namespace lvrbench {
namespace {

// The counter in the given unit (1e6 for µs, 1e9 for ns), or the empty cell.
std::string Cell(const FigureTable& table, const std::string& name, const char* counter,
                 double unit) {
    const FigureTable::Figure* figure = table.Find(name);
    if (figure == nullptr) {
        return kEmptyCell;
    }
    // Counters hold seconds, so the unit scales them for display: 2.5e-9 with 1e9 becomes 2.5 ns.
    return Fixed(figure->Counter(counter) * unit, 2);
}

std::string AllocationsCell(const FigureTable& table, const std::string& name) {
    const FigureTable::Figure* figure = table.Find(name);
    // Already a plain number per build, so it is not scaled like the times in Cell.
    return figure == nullptr ? kEmptyCell : Fixed(figure->Counter(kBuildAllocationsCounter), 0);
}

void PrintSplineTable(const FigureTable& table, std::ostream& out) {
    out << "\nspline: µs per build [heap allocations per build], ns per query at a random "
           "position\n\n"
        << "| what | points | LVRUTLCommon | GSL | LVRUTLCommon / GSL |\n|---|---|---|---|---|\n";
    // The sizes are texts because they are pasted into the run names. They must equal the sizes
    // that RegisterNumericBenchmarks registers, or the rows silently disappear.
    for (const char* points : {"1000", "100000"}) {
        // The closing slash matters: without it the prefix for 1000 would also match the runs for
        // 100000.
        const std::string build = std::string("numeric/spline_build/") + points + "/";
        // One engine's run is enough for a row; the cells of an engine that has no figure stay
        // empty.
        if (table.HasRunWithPrefix(build)) {
            out << "| build | " << points << " | "
                << Cell(table, build + "lvrutl", kPerBuildCounter, 1e6) << " ["
                << AllocationsCell(table, build + "lvrutl") << "] | "
                << Cell(table, build + "gsl", kPerBuildCounter, 1e6) << " ["
                << AllocationsCell(table, build + "gsl") << "] | "
                << RatioCell(table, build + "lvrutl", build + "gsl", kPerBuildCounter) << " |\n";
        }
        const std::string query = std::string("numeric/spline_query/") + points + "/";
        if (table.HasRunWithPrefix(query)) {
            out << "| query | " << points << " | "
                << Cell(table, query + "lvrutl", kPerQueryCounter, 1e9) << " | "
                << Cell(table, query + "gsl", kPerQueryCounter, 1e9) << " | "
                << RatioCell(table, query + "lvrutl", query + "gsl", kPerQueryCounter) << " |\n";
        }
    }
}

void PrintFindIndexTable(const FigureTable& table, std::ostream& out) {
    out << "\nFindIndex over unit intervals at random values (half the list scanned on "
           "average)\n\n"
        << "| intervals | ns per query | ns per interval scanned |\n|---|---|---|\n";
    for (const char* intervals : {"10", "100", "1000"}) {
        const std::string name = std::string("numeric/find_index/") + intervals;
        // The full name is looked up here, since numeric/find_index/10 is also the beginning of
        // the names for 100 and 1000.
        if (table.Find(name) != nullptr) {
            out << "| " << intervals << " | " << Cell(table, name, kPerQueryCounter, 1e9) << " | "
                << Cell(table, name, kPerIntervalCounter, 1e9) << " |\n";
        }
    }
}

}  // namespace

void PrintNumericTable(const FigureTable& table, std::ostream& out) {
    // The prefix ends at the underscore so that it covers both the build and the query runs; a
    // family that was not run prints no heading.
    if (table.HasRunWithPrefix("numeric/spline_")) {
        PrintSplineTable(table, out);
    }
    if (table.HasRunWithPrefix("numeric/find_index/")) {
        PrintFindIndexTable(table, out);
    }
}

}  // namespace lvrbench
