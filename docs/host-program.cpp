// A complete small host of the expression language: it parses a formula once, evaluates it for
// every record of a table with one cleanup chain, tells the failures apart by the reason of the
// library's reports, and releases what it holds. Built and run by the tests, which compare its
// output with docs/host-program.md.
#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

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

// The reports of the call in progress: the last reason and its subject.
struct Heard {
    LVRUTLMessage::LVRMESSAGE_REASON reason = LVRUTLMessage::LVRMESSAGE_REASON_NONE;
    std::string subject;
};

void Listen(void* context, LVRUTLMessage::LVRMESSAGE_SEVERITY /*severity*/,
            const ZURUnicodeString& /*t1*/, const ZURUnicodeString& /*t2*/,
            const ZURUnicodeString& subject, const ZURUnicodeString& /*t4*/,
            const ZURUnicodeString& /*t5*/, const ZURUnicodeString& /*t6*/) {
    auto* heard = static_cast<Heard*>(context);
    // The first report of a failure names its cause; later ones only say where it surfaced.
    if (heard->reason != LVRUTLMessage::LVRMESSAGE_REASON_NONE)
        return;
    heard->reason = LVRUTLMessage::ReportReason();
    heard->subject = subject.ConvertToChar();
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
bool Run(LVRUTL_EXPR_HOOKS* hooks, Host* host, Heard* heard, const char* text) {
    std::printf("formula: %s\n", text);
    const char* cursor = text;
    LVRUTL_EXPR* tree = nullptr;
    *heard = Heard{};
    const bool parsed = LVRUTLExpression::ExprValidate(hooks, host, &cursor, &tree);
    if (!parsed) {
        std::printf("  does not parse at column %d: %s\n", static_cast<int>(cursor - text) + 1,
                    LVRUTLMessage::ReasonText(heard->reason));
        LVRUTLExpression::ExprDestroy(hooks, host, tree);  // a partial tree, or null
        return false;
    }
    LVRUTLExprValue* chain = nullptr;
    for (const Interval& record : kIntervals) {
        host->record = &record;
        *heard = Heard{};
        double value = 0.0;
        if (LVRUTLExpression::ExprEvalReal(hooks, host, tree, &value, &chain)) {
            std::printf("  %s %4.1f-%4.1f m: %g\n", record.hole, record.from, record.to, value);
            continue;
        }
        std::printf("  %s %4.1f-%4.1f m: failed, %s\n", record.hole, record.from, record.to,
                    Explain(heard->reason));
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
    Heard heard;
    LVRUTLMessage::SetListener(&Listen, &heard);

    const bool ok = Run(&hooks, &host, &heard, "sqrt(au) * 31.1034768 / (to - from)") &&
                    !Run(&hooks, &host, &heard, "max(au, 0") &&
                    !Run(&hooks, &host, &heard, "density * au");

    LVRUTLMessage::SetListener(nullptr, nullptr);
    return ok ? 0 : 1;
}
