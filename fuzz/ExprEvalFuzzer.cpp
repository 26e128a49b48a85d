// Fuzz target: parsing and evaluation. Each input is one expression line, parsed with the
// permissive host (a tree that is only the first part of the text is evaluated too), evaluated
// in value mode and in type mode through both kinds of hooks, read as a real, and destroyed. The
// evaluation's outputs must agree with its result, the real with the value, and every data word
// the hooks attached must be released.

#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzReports.h"
#include "FuzzTree.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using LVR = LVRUTLExpression;
using lvrfuzz::Require;

// A type that value mode must store when type mode names it. Null and unset are left out: a
// conditional whose branches are both null makes a text of its value, and cputime() stores
// nothing, leaving the result of a fresh record unset.
bool IsDefinite(LVRUTL_EXPR_TYPE type) {
    return type != LVRUTL_TYPE_UNSET && type != LVRUTL_TYPE_NULL;
}

struct Types {
    LVRUTL_EXPR_TYPE value;     // what value mode stored; unset when it failed
    LVRUTL_EXPR_TYPE typeOnly;  // what type mode answered; unset when it failed
};

// Value mode into result, which the evaluation may leave as it was, then type mode.
Types EvaluateBothModes(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* tree,
                        LVRUTLExprValue* result, LVRUTLExprValue** chain) {
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    const bool ok = LVR::ExprEval(hooks, ctx, tree, result, &type, chain);
    Require(type == LVR::ExprValueType(result), "the type output is the result's type");
    Require(ok || type == LVRUTL_TYPE_NULL, "a failed evaluation leaves a null result");
    LVR::ExprValueDelete(result, chain);

    LVRUTL_EXPR_TYPE typeOnly = LVRUTL_TYPE_UNSET;
    const bool typed = LVR::ExprEval(hooks, ctx, tree, nullptr, &typeOnly, chain);
    Require(typed || typeOnly == LVRUTL_TYPE_NULL, "a failed type evaluation answers null");
    Require(LVR::ExprEvalType(hooks, ctx, tree, chain) == (typed ? typeOnly : LVRUTL_TYPE_UNSET),
            "the typed entry point agrees with type mode");
    return Types{ok ? type : LVRUTL_TYPE_UNSET, typed ? typeOnly : LVRUTL_TYPE_UNSET};
}

bool IsBuiltInSystem(const LVRUTL_EXPR* node) {
    return node->op == LVRUTL_OP_SYSTEM;
}

// frandom() draws the next number of the generator, so no two evaluations of it agree.
bool DrawsRandomNumbers(const LVRUTL_EXPR* node) {
    return node->op == LVRUTL_OP_FRANDOM;
}

// ExprEvalReal passes numbers between numeric codes without value records: it must answer what
// the value, read as a real, answers, NaNs alike and zeros by their signs.
void CompareWithTheRealPath(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* tree,
                            LVRUTLExprValue** chain) {
    if (lvrfuzz::AnyNode(tree, &DrawsRandomNumbers))
        return;
    LVRUTLExprValue* value = LVR::ExprEvalValue(hooks, ctx, tree, chain);
    double real = 0.0;
    const bool ok = LVR::ExprEvalReal(hooks, ctx, tree, &real, chain);
    Require(ok == (value != nullptr), "the real path succeeds where the value does");
    if (value == nullptr)
        return;
    const double expected = LVR::ExprValueReal(value);
    LVR::ExprValueDelete(value, chain);
    Require(std::isnan(expected) ? std::isnan(real)
                                 : real == expected && std::signbit(real) == std::signbit(expected),
            "the real path gives the value's real");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lvrfuzz::CheckEveryReport();
    lvrfuzz::FuzzHost::RegisterProductFunctions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lvrfuzz::ExactText text(data, size);
    lvrfuzz::FuzzHost host;
    const char* cursor = text.get();
    LVRUTL_EXPR* tree = nullptr;
    // Whatever tree is left, partial ones included, is evaluated.
    static_cast<void>(LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree));
    // The host takes system(...) over; should the built-in ever be reached, stop before a
    // fuzzed text becomes a command.
    Require(!lvrfuzz::AnyNode(tree, &IsBuiltInSystem),
            "no built-in system() call is ever evaluated");
    if (tree != nullptr) {
        LVRUTLExprValue* chain = nullptr;
        const Types types =
            EvaluateBothModes(host.hooks(), host.ctx(), tree, LVR::ExprValueNew(&chain), &chain);
        Require(!IsDefinite(types.typeOnly) || !IsDefinite(types.value) ||
                    types.value == types.typeOnly,
                "value mode stores the type that type mode announces");
        // A result that held a text: a failure must release it.
        EvaluateBothModes(host.stringHooks(), host.ctx(), tree,
                          LVR::ExprValueNewString(ZURUnicodeString("before"), &chain), &chain);

        CompareWithTheRealPath(host.hooks(), host.ctx(), tree, &chain);
        CompareWithTheRealPath(host.stringHooks(), host.ctx(), tree, &chain);

        ZURUnicodeString asText("before");
        // Only that it runs clean counts here.
        static_cast<void>(LVR::ExprEvalString(host.hooks(), host.ctx(), tree, asText, &chain));
        LVR::ExprCleanup(&chain);
    }
    LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
    Require(host.liveDataWords() == 0, "every data word attached is released by a cleanup hook");
    return 0;
}
