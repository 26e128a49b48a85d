// The evaluation family's table: per formula the parse cost, the nanoseconds per record and
// allocations per evaluation of every engine, and the ratios to the peers.
#include "EvalBenchmarks.h"

#include "BenchEngine.h"
#include "BenchFormulas.h"
#include "FigureTable.h"

namespace lvrbench {
namespace {

// Has to build the same name as RegisterEvalBenchmarks, because the table looks figures up by
// exact name.
std::string EvalName(const BenchFormula& formula, const char* engine) {
    return "eval/" + std::string(formula.id) + "/" + engine;
}

// Skipped benchmarks count too, so a formula whose engines were all skipped still gets its row,
// with empty cells.
bool FormulaHasRun(const FigureTable& table, const BenchFormula& formula) {
    const std::string id = formula.id;
    return table.HasRunWithPrefix("parse/" + id) || table.HasRunWithPrefix("eval/" + id + "/");
}

// Nanoseconds per record with the allocations per evaluation in brackets.
std::string Cell(const FigureTable& table, const std::string& name) {
    const FigureTable::Figure* figure = table.Find(name);
    if (figure == nullptr) {
        return kEmptyCell;
    }
    // The counter is in seconds: 2.5e-7 with no allocations is shown as "250.0 [0.00]".
    return Fixed(figure->Counter(kPerRecordCounter) * 1e9, 1) + " [" +
           Fixed(figure->Counter(kAllocationsCounter), 2) + "]";
}

}  // namespace

void PrintEvalTable(const FigureTable& table, std::ostream& out) {
    const std::vector<EngineKind>& engines = EngineKinds();
    // The heading waits for the first formula that ran, so a run filtered to other families prints
    // nothing here.
    bool headed = false;
    for (const BenchFormula& formula : BenchFormulas()) {
        if (!FormulaHasRun(table, formula)) {
            continue;
        }
        if (!headed) {
            out << "\nns per record [heap allocations per evaluation]; parse in µs per "
                   "ExprValidate\n\n";
            out << "| formula | parse µs |";
            for (const EngineKind& engine : engines) {
                out << ' ' << engine.label << " |";
            }
            out << " LVRUTLCommon / muparser | LVRUTLCommon / muparserx |\n|---|---|";
            // The rule needs one cell per column: two for formula and parse time, one per engine,
            // two for the ratios. Three engines make seven.
            for (std::size_t i = 0; i < engines.size(); ++i) {
                out << "---|";
            }
            out << "---|---|\n";
            headed = true;
        }
        const FigureTable::Figure* parse = table.Find("parse/" + std::string(formula.id));
        out << "| " << formula.id << " | "
            << (parse != nullptr ? Fixed(parse->Counter(kPerParseCounter) * 1e6, 2)
                                 : std::string(kEmptyCell))
            << " |";
        for (const EngineKind& engine : engines) {
            out << ' ' << Cell(table, EvalName(formula, engine.name)) << " |";
        }
        // Below 1 means that lvrutl took less time than the peer: 120 ns against 240 ns gives
        // 0.50. An engine that was skipped or filtered out leaves the ratio cell empty.
        const std::string own = EvalName(formula, "lvrutl");
        out << ' ' << RatioCell(table, own, EvalName(formula, "muparser"), kPerRecordCounter)
            << " | " << RatioCell(table, own, EvalName(formula, "muparserx"), kPerRecordCounter)
            << " |\n";
    }
}

}  // namespace lvrbench
