// What a tree tells before it is evaluated: its types, its codes and how it reads its variables.
// Trees may be deeper than any stack, so the walks keep their own.
#include "LVRUTLCommon/expression/LVRUTLExprAnalysis.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprEvalInternal.h"

#include <algorithm>

namespace in = lvrutl::internal;

namespace {

// A literal-named variable's name; null for any other node.
const char* LiteralName(const LVRUTL_EXPR* node) {
    if (node->op != LVRUTL_OP_VAR || node->args.size() != 1)
        return nullptr;
    return LVRUTLExpression::ExprSimpleString(node->args[0]);
}

// A node still to visit, and whether what it computes is read only as a real.
struct Visit {
    const LVRUTL_EXPR* node;
    bool readAsReal;
};

// Pushes node's children so that they pop left to right; the children of a numeric code are
// read as reals, parentheses pass on how they are read.
void PushChildren(std::vector<Visit>& pending, const Visit& visit) {
    const LVRUTL_EXPR* node = visit.node;
    const bool asReal =
        node->op == LVRUTL_OP_IDENTITY ? visit.readAsReal : in::ExprReadsChildrenAsReals(node->op);
    for (auto child = node->args.rbegin(); child != node->args.rend(); ++child) {
        if (*child != nullptr)
            pending.push_back(Visit{*child, asReal});
    }
}

void Record(std::vector<LVRUTLExprAnalysis::VariableRead>& reads, const char* name,
            bool readAsReal) {
    const auto known =
        std::find_if(reads.begin(), reads.end(),
                     [name](const LVRUTLExprAnalysis::VariableRead& r) { return r.name == name; });
    if (known == reads.end()) {
        reads.push_back({name, readAsReal});
        return;
    }
    known->onlyAsReal = known->onlyAsReal && readAsReal;
}

}  // namespace

bool LVRUTLExprAnalysis::IsNumberType(LVRUTL_EXPR_TYPE type) {
    return in::ExprIsNumberType(type);
}

bool LVRUTLExprAnalysis::VariesBetweenEvaluations(LVRUTL_EXPR_OP op) {
    return in::ExprVariesBetweenEvaluations(op);
}

bool LVRUTLExprAnalysis::AnyVariesBetweenEvaluations(const LVRUTL_EXPR* tree) {
    std::vector<const LVRUTL_EXPR*> pending;
    if (tree != nullptr)
        pending.push_back(tree);
    while (!pending.empty()) {
        const LVRUTL_EXPR* node = pending.back();
        pending.pop_back();
        if (in::ExprVariesBetweenEvaluations(node->op))
            return true;
        for (const LVRUTL_EXPR* child : node->args) {
            if (child != nullptr)
                pending.push_back(child);
        }
    }
    return false;
}

std::vector<LVRUTLExprAnalysis::VariableRead> LVRUTLExprAnalysis::VariableReads(
    const LVRUTL_EXPR* tree, bool rootAsReal) {
    std::vector<VariableRead> reads;
    std::vector<Visit> pending;
    if (tree != nullptr)
        pending.push_back(Visit{tree, rootAsReal});
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        if (const char* name = LiteralName(visit.node)) {
            Record(reads, name, visit.readAsReal);
            continue;
        }
        PushChildren(pending, visit);
    }
    return reads;
}
