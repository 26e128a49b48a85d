#include "FigureTable.h"

#include "BenchEngine.h"
#include "BenchFormulas.h"
#include "EvalBenchmarks.h"

#include <charconv>

namespace lvrbench {
namespace {

constexpr const char* kEmptyCell = "–";

std::string Fixed(double value, int decimals) {
    char digits[64];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    return std::string(digits, written.ptr);
}

double CounterOf(const benchmark::BenchmarkReporter::Run& run, const char* name) {
    const auto found = run.counters.find(name);
    return found == run.counters.end() ? 0.0 : found->second.value;
}

std::string EvalName(const BenchFormula& formula, const char* engine) {
    return "eval/" + std::string(formula.id) + "/" + engine;
}

}  // namespace

void FigureTable::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration) {
            continue;
        }
        // Without the suffix that manual timing adds, so that parse/E1 is found under its own name.
        Figure& figure = figures_[run.run_name.function_name];
        figure.error = run.error_occurred ? run.error_message : std::string();
        figure.perRecordNs = CounterOf(run, kPerRecordCounter) * 1e9;
        figure.allocations = CounterOf(run, kAllocationsCounter);
        figure.perParseUs = CounterOf(run, kPerParseCounter) * 1e6;
    }
}

bool FigureTable::HasRun(const std::string& formulaId) const {
    for (const auto& entry : figures_) {
        const std::string& name = entry.first;
        if (name == "parse/" + formulaId || name.rfind("eval/" + formulaId + "/", 0) == 0) {
            return true;
        }
    }
    return false;
}

const FigureTable::Figure* FigureTable::Find(const std::string& name) const {
    const auto found = figures_.find(name);
    if (found == figures_.end() || !found->second.error.empty()) {
        return nullptr;
    }
    return &found->second;
}

// Nanoseconds per record with the allocations per evaluation in brackets.
std::string FigureTable::Cell(const std::string& name) const {
    const Figure* figure = Find(name);
    if (figure == nullptr) {
        return kEmptyCell;
    }
    return Fixed(figure->perRecordNs, 1) + " [" + Fixed(figure->allocations, 2) + "]";
}

std::string FigureTable::Ratio(const std::string& name, const std::string& peerName) const {
    const Figure* figure = Find(name);
    const Figure* peer = Find(peerName);
    if (figure == nullptr || peer == nullptr || peer->perRecordNs <= 0.0) {
        return kEmptyCell;
    }
    return Fixed(figure->perRecordNs / peer->perRecordNs, 2);
}

void FigureTable::Print(std::ostream& out) const {
    const std::vector<EngineKind>& engines = EngineKinds();
    out << "\nns per record [heap allocations per evaluation]; parse in µs per ExprValidate\n\n";
    out << "| formula | parse µs |";
    for (const EngineKind& engine : engines) {
        out << ' ' << engine.label << " |";
    }
    out << " LVRUTLCommon / muparser | LVRUTLCommon / muparserx |\n|---|---|";
    for (std::size_t i = 0; i < engines.size(); ++i) {
        out << "---|";
    }
    out << "---|---|\n";

    for (const BenchFormula& formula : BenchFormulas()) {
        if (!HasRun(formula.id)) {
            continue;
        }
        const std::string parseName = "parse/" + std::string(formula.id);
        const Figure* parse = Find(parseName);
        out << "| " << formula.id << " | "
            << (parse != nullptr ? Fixed(parse->perParseUs, 2) : kEmptyCell) << " |";
        for (const EngineKind& engine : engines) {
            out << ' ' << Cell(EvalName(formula, engine.name)) << " |";
        }
        const std::string own = EvalName(formula, "lvrutl");
        out << ' ' << Ratio(own, EvalName(formula, "muparser")) << " | "
            << Ratio(own, EvalName(formula, "muparserx")) << " |\n";
    }
    for (const auto& [name, figure] : figures_) {
        if (!figure.error.empty()) {
            out << "\n" << name << ": " << figure.error;
        }
    }
    out << '\n';
}

}  // namespace lvrbench
