// A complete small host of the expression language: it parses a formula once, evaluates it for
// every record of a table with one cleanup chain, tells the failures apart by the reason of the
// library's reports, and releases what it holds. Built and run by the tests, which compare its
// output with docs/host-program.md.
#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"
#include "LVRUTLCommon/diagnostics/LVRUTLReportCapture.h"
#include "LVRUTLCommon/expression/LVRUTLExprAnalysis.h"
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The table the host evaluates over: drill-hole intervals with a gold grade in ounces per ton.
struct Interval {
    const char* hole;
    double from;
    double to;
    double au;
};

constexpr Interval kIntervals[] = {
    {"DH-001", 0.0, 2.5, 0.125},
    {"DH-001", 2.5, 2.5, 0.250},  // a zero-length interval
    {"DH-002", 0.0, 1.0, -1.0},   // -1: not assayed
};

// The columns a formula may name, in the order of Interval's fields.
constexpr const char* kColumns[] = {"hole", "from", "to", "au"};
constexpr int kColumnCount = 4;

// What the hooks need: the record under evaluation.
struct Host {
    const Interval* record = nullptr;
};

int ColumnOf(const char* name) {
    for (int i = 0; i < kColumnCount; ++i) {
        if (std::strcmp(kColumns[i], name) == 0)
            return i;
    }
    return -1;
}

bool VariableNameValidate(void* /*ctx*/, const char* name) {
    return ColumnOf(name) >= 0;
}

// The column is found once per node and kept in its data word (as the column number plus one,
// so that 0 still means "not yet"); nothing needs releasing, so there is no cleanup hook.
LVRUTLExprValue* VariableEval(void* ctx, const char* name, void** data, LVRUTLExprValue** chain) {
    const Interval& record = *static_cast<Host*>(ctx)->record;
    std::intptr_t column = data != nullptr ? reinterpret_cast<std::intptr_t>(*data) - 1 : -1;
    if (column < 0) {
        column = ColumnOf(name);
        if (data != nullptr)
            *data = reinterpret_cast<void*>(column + 1);
    }
    switch (column) {
        case 0:
            return LVRUTLExpression::ExprValueNewString(record.hole, chain);
        case 1:
            return LVRUTLExpression::ExprValueNewReal(record.from, chain);
        case 2:
            return LVRUTLExpression::ExprValueNewReal(record.to, chain);
        case 3:
            return LVRUTLExpression::ExprValueNewReal(record.au, chain);
        default:
            return nullptr;  // a failure without a report: the host knows why
    }
}

// The first report of a failure names its cause; later ones only say where it surfaced.
LVRUTLMessage::LVRMESSAGE_REASON Cause(const LVRUTLReportCapture& reports) {
    return reports.empty() ? LVRUTLMessage::LVRMESSAGE_REASON_NONE : reports.reports()[0].reason;
}

// What this host makes of a failed evaluation: its own words for the reasons it expects.
const char* Explain(LVRUTLMessage::LVRMESSAGE_REASON reason) {
    switch (reason) {
        case LVRUTLMessage::LVRMESSAGE_REASON_DIVISION_BY_ZERO:
            return "zero-length interval";
        case LVRUTLMessage::LVRMESSAGE_REASON_MATH_DOMAIN:
            return "grade not assayed";
        default:
            return LVRUTLMessage::ReasonText(reason);
    }
}

// Parses text once, evaluates it for every interval and releases the tree. False when the
// formula does not parse.
bool Run(LVRUTL_EXPR_HOOKS* hooks, Host* host, const char* text) {
    std::printf("formula: %s\n", text);
    // Keeps the reports this thread makes while it lives.
    LVRUTLReportCapture reports;
    const char* cursor = text;
    LVRUTL_EXPR* tree = nullptr;
    const bool parsed = LVRUTLExpression::ExprValidate(hooks, host, &cursor, &tree);
    if (!parsed) {
        const std::size_t stop =
            LVRUTLExprAnalysis::ParseStopOffset(text, cursor, reports.reports());
        std::printf("  does not parse at column %zu: %s\n", stop + 1,
                    LVRUTLMessage::ReasonText(Cause(reports)));
        LVRUTLExpression::ExprDestroy(hooks, host, tree);  // a partial tree, or null
        return false;
    }
    LVRUTLExprValue* chain = nullptr;
    for (const Interval& record : kIntervals) {
        host->record = &record;
        reports.Clear();
        double value = 0.0;
        if (LVRUTLExpression::ExprEvalReal(hooks, host, tree, &value, &chain)) {
            std::printf("  %s %4.1f-%4.1f m: %g\n", record.hole, record.from, record.to, value);
            continue;
        }
        std::printf("  %s %4.1f-%4.1f m: failed, %s\n", record.hole, record.from, record.to,
                    Explain(Cause(reports)));
    }
    LVRUTLExpression::ExprCleanup(&chain);
    LVRUTLExpression::ExprDestroy(hooks, host, tree);
    return true;
}

}  // namespace

int main() {
    LVRUTL_EXPR_HOOKS hooks;
    hooks.VariableNameValidate = &VariableNameValidate;
    hooks.VariableEval = &VariableEval;
    Host host;
    const bool ok = Run(&hooks, &host, "sqrt(au) * 31.1034768 / (to - from)") &&
                    !Run(&hooks, &host, "max(au, 0") && !Run(&hooks, &host, "density * au");
    return ok ? 0 : 1;
}
