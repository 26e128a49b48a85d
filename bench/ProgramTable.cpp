// The compiled-program family's tables: per formula the compile and parse costs, the record path
// beside muparser's per-record evaluation, the column path beside muparser's bulk mode and the
// compiled loop, with the ratios the goals are stated in; the record path beside exprtk, tinyexpr
// and the C++ function; then the column path's thread scaling.
#include "ProgramBenchmarks.h"

#include "BenchFormulas.h"
#include "EvalBenchmarks.h"
#include "FigureTable.h"

#include <string>

namespace lvrbench {
namespace {

// The counter holds seconds per record, so 1.25e-8 becomes "12.50". A benchmark that did not run
// or was skipped gives the empty cell.
std::string Nanoseconds(const FigureTable& table, const std::string& name) {
    const FigureTable::Figure* figure = table.Find(name);
    if (figure == nullptr)
        return kEmptyCell;
    return Fixed(figure->Counter(kPerRecordCounter) * 1e9, 2);
}

// Gives a cell such as "12.50 [0.00]". The figure is looked up here as well, so that a missing
// benchmark leaves one empty cell without brackets. Meant for the record and column runs, which
// count allocations; the muparser bulk and C++ loop runs report a fixed 0 and go through
// Nanoseconds.
std::string WithAllocations(const FigureTable& table, const std::string& name) {
    const FigureTable::Figure* figure = table.Find(name);
    if (figure == nullptr)
        return kEmptyCell;
    return Nanoseconds(table, name) + " [" + Fixed(figure->Counter(kAllocationsCounter), 2) + "]";
}

// Serves both compile and parse figures, as both are read from the same seconds-per-item counter:
// 2e-6 becomes "2.00".
std::string Microseconds(const FigureTable& table, const std::string& name) {
    const FigureTable::Figure* figure = table.Find(name);
    if (figure == nullptr)
        return kEmptyCell;
    return Fixed(figure->Counter(kPerParseCounter) * 1e6, 2);
}

// Writes one row per formula that has at least one program benchmark run or skipped. A text
// formula can therefore appear here, with empty cells where its benchmarks were skipped. The 14
// cells of a row must keep the order of the heading.
void PrintFormulas(const FigureTable& table, std::ostream& out) {
    out << "\nCompiled programs: ns per record [heap allocations per record after the warm-up]; "
           "compile and parse in µs\n\n"
           "| formula | compile µs | parse µs | program, per record | muparser, per record | "
           "record / muparser | columns 1,024 | columns 4 M | muparser bulk 1,024 | "
           "muparser bulk 4 M | C++ column loop 1,024 | C++ column loop 4 M | "
           "columns / C++ loop (1,024; 4 M) | muparser bulk / columns (1,024; 4 M) |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const BenchFormula& formula : BenchFormulas()) {
        // The closing slash keeps one id from matching a longer one that begins with it, as "E1"
        // would match "E10".
        const std::string p = "program/" + std::string(formula.id) + "/";
        if (!table.HasRunWithPrefix(p))
            continue;
        // The eval/ and parse/ figures come from another family, so a run filtered to program/
        // leaves their cells and the ratios built on them empty.
        const std::string muparser = "eval/" + std::string(formula.id) + "/muparser";
        // RatioCell divides its first benchmark by its second, so the ratios read in different
        // directions. Record over muparser is below 1 when the program is faster: 10 ns against 40
        // ns gives 0.25. Bulk over columns is above 1 when the program is faster: 30 ns against 10
        // ns gives 3.
        out << "| " << formula.id << " | " << Microseconds(table, p + "compile") << " | "
            << Microseconds(table, "parse/" + std::string(formula.id)) << " | "
            << WithAllocations(table, p + "record") << " | " << Nanoseconds(table, muparser)
            << " | " << RatioCell(table, p + "record", muparser, kPerRecordCounter) << " | "
            << WithAllocations(table, p + "columns/1024") << " | "
            << WithAllocations(table, p + "columns/4M") << " | "
            << Nanoseconds(table, p + "muparser-bulk/1024") << " | "
            << Nanoseconds(table, p + "muparser-bulk/4M") << " | "
            << Nanoseconds(table, p + "cxx-columns/1024") << " | "
            << Nanoseconds(table, p + "cxx-columns/4M") << " | "
            << RatioCell(table, p + "columns/1024", p + "cxx-columns/1024", kPerRecordCounter)
            << "; " << RatioCell(table, p + "columns/4M", p + "cxx-columns/4M", kPerRecordCounter)
            << " | "
            << RatioCell(table, p + "muparser-bulk/1024", p + "columns/1024", kPerRecordCounter)
            << "; " << RatioCell(table, p + "muparser-bulk/4M", p + "columns/4M", kPerRecordCounter)
            << " |\n";
    }
}

// One record at a time, beside the peers' per-record evaluation and the C++ function called
// through a pointer (the eval/ family's engines, in the same run), and compiling beside parsing.
void PrintPerRecord(const FigureTable& table, std::ostream& out) {
    out << "\nOne record at a time: ns per record; compile and parse in µs\n\n"
           "| formula | program, per record | record executor | exprtk | tinyexpr | muparser | "
           "C++ function | "
           "program / exprtk | program / C++ function | compile µs | compile µs, record "
           "executor only | parse µs | compile / parse |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const BenchFormula& formula : BenchFormulas()) {
        const std::string id = formula.id;
        const std::string p = "program/" + id + "/";
        // Text formulas get no row, since programs compute only reals and their record runs are
        // skipped.
        if (formula.IsText() || !table.HasRunWithPrefix(p))
            continue;
        const std::string eval = "eval/" + id + "/";
        const std::string parse = "parse/" + id;
        // The last ratio uses the per-parse counter because compile and parse runs report time per
        // program and per parse; the other ratios compare times per record. The row has 13 cells,
        // in the order of the heading.
        out << "| " << id << " | " << WithAllocations(table, p + "record") << " | "
            << Nanoseconds(table, p + "record-executor") << " | "
            << Nanoseconds(table, eval + "exprtk") << " | " << Nanoseconds(table, eval + "tinyexpr")
            << " | " << Nanoseconds(table, eval + "muparser") << " | "
            << Nanoseconds(table, eval + "cxx") << " | "
            << RatioCell(table, p + "record", eval + "exprtk", kPerRecordCounter) << " | "
            << RatioCell(table, p + "record", eval + "cxx", kPerRecordCounter) << " | "
            << Microseconds(table, p + "compile") << " | "
            << Microseconds(table, p + "compile-executor") << " | " << Microseconds(table, parse)
            << " | " << RatioCell(table, p + "compile", parse, kPerParseCounter) << " |\n";
    }
}

// Prints the scaling of the two formulas that RegisterProgramBenchmarks runs on threads. The ids
// and thread counts are repeated here, so a count added there shows up only once it is added here
// as well.
void PrintThreads(const FigureTable& table, std::ostream& out) {
    if (!table.HasRunWithPrefix("program/threads/"))
        return;
    out << "\nThe column path over 4 M records on threads the host starts: ns per record (wall "
           "clock), speedup over one thread\n\n| formula | threads | ns per record | speedup |\n"
           "|---|---|---|---|\n";
    for (const char* id : {"E2", "L1"}) {
        const std::string one = "program/threads/" + std::string(id) + "/1";
        for (const int threads : {1, 2, 4, 8, 15}) {
            const std::string name =
                "program/threads/" + std::string(id) + "/" + std::to_string(threads);
            // Unlike the tables above, a missing benchmark drops its whole row instead of leaving
            // empty cells.
            if (table.Find(name) == nullptr)
                continue;
            // The single-thread time is the numerator here, so the ratio is a speedup: 8 ns on one
            // thread against 2 ns on four gives 4. When the single-thread run was filtered out,
            // the time still prints and the speedup cell is empty.
            out << "| " << id << " | " << threads << " | " << Nanoseconds(table, name) << " | "
                << RatioCell(table, one, name, kPerRecordCounter) << " |\n";
        }
    }
}

}  // namespace

void PrintProgramTable(const FigureTable& table, std::ostream& out) {
    // PrintFormulas and PrintPerRecord write their headings before they look at any formula, so
    // this test is what keeps a run without program benchmarks from printing empty tables. The
    // prefix also covers program/threads/.
    if (!table.HasRunWithPrefix("program/"))
        return;
    PrintFormulas(table, out);
    PrintPerRecord(table, out);
    PrintThreads(table, out);
}

}  // namespace lvrbench
