// The evaluator's shared machinery: the scope an evaluation runs in, scratch values that go back
// to the chain whatever happens, the operands a node's family evaluates before its code's handler
// runs, the one report funnel and the math-error rule. Used by the evaluator core and by every
// file of handlers; one evaluation, one thread. Not installed.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExprValue.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR_HOOKS.h"
#include "LVRUTLCommon/expression/internal/ExprLimits.h"
#include "LVRUTLCommon/expression/internal/ExprValueAccess.h"

#include <cstddef>
#include <initializer_list>

namespace lvrutl::internal {

// The thread's nesting state, shared by every evaluation under way on the thread. Evaluation
// recurses once per tree level, and trees made with the builders can be deeper than any the
// parser accepts, so a node deeper than kExprMaxTreeDepth is refused. Nested evaluations on one
// thread (a host hook evaluating its call's arguments) count as deeper levels of the same one.
struct ExprEvalDepth {
    int levels = 0;         // nodes under evaluation, the node being evaluated included
    bool exceeded = false;  // a node was refused for its depth: the whole walk fails
};

// What every node of one evaluation shares.
struct ExprEvalScope {
    LVRUTL_EXPR_HOOKS* hooks;  // may be null
    void* ctx;
    LVRUTLExprValue** chain;
    ExprEvalDepth* depth;  // the calling thread's
};

// ExprEval's contract, for a node one level below the node being evaluated in scope.
bool ExprEvalNode(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                  LVRUTL_EXPR_TYPE* type);

// node's type by type mode; LVRUTL_TYPE_UNSET when it cannot be worked out.
LVRUTL_EXPR_TYPE ExprEvalNodeType(const ExprEvalScope& scope, LVRUTL_EXPR* node);

// One value taken from the chain for the operands that a handler evaluates one at a time. The
// record is taken at the first Eval and goes back to the chain when the scratch goes out of
// scope, on success and on failure; between two Evals it is cleared in place, which leaves the
// chain as returning and taking it again would.
class ExprScratch {
public:
    explicit ExprScratch(const ExprEvalScope& scope) : scope_(scope) {}
    ~ExprScratch() {
        if (value_ != nullptr)
            ExprReturnValue(value_, scope_.chain);
    }
    ExprScratch(const ExprScratch&) = delete;
    ExprScratch& operator=(const ExprScratch&) = delete;

    // Evaluates node (value mode) into the scratch value; false when the evaluation fails.
    bool Eval(LVRUTL_EXPR* node) {
        if (value_ == nullptr)
            value_ = ExprTakeValue(scope_.chain);
        else
            ExprClearValue(value_);
        return ExprEvalNode(scope_, node, value_, nullptr);
    }
    // The value; null before the first Eval.
    LVRUTLExprValue* value() const { return value_; }

private:
    const ExprEvalScope& scope_;
    LVRUTLExprValue* value_ = nullptr;
};

// A node in value mode as its code's handler receives it: the child count checked, and the
// operands that the family evaluates up front already held in scratch values, left to right:
// every child for the codes of one, two or three children, only the first for the lazy and, or
// and ifexpr, none for the codes that walk their children themselves (one or more children,
// variables, calls). Operands not evaluated are null. The operands go back to the chain when the
// operation ends, whatever happened; one object rather than one per operand keeps the frame of
// every tree level small.
struct ExprOperation {
    ExprOperation(const ExprEvalScope& within, LVRUTL_EXPR* evaluated)
        : scope(within), node(evaluated) {}
    ~ExprOperation() {
        for (LVRUTLExprValue* operand : {c, b, a}) {
            if (operand != nullptr)
                ExprReturnValue(operand, scope.chain);
        }
    }
    ExprOperation(const ExprOperation&) = delete;
    ExprOperation& operator=(const ExprOperation&) = delete;

    // Evaluates the first count (at most three) children into a, b and c, in order; false at the
    // first that fails, the later ones untouched.
    bool EvaluateOperands(std::size_t count);

    const ExprEvalScope& scope;
    LVRUTL_EXPR* node;
    LVRUTLExprValue* a = nullptr;
    LVRUTLExprValue* b = nullptr;
    LVRUTLExprValue* c = nullptr;
};

// Every value-mode handler of a code takes (const ExprOperation& op, LVRUTLExprValue* result):
// it stores the node's value in result and returns true, or returns false after reporting a
// failure that arises in it (a failing child has reported already, or fails silently). The
// evaluator's exit then makes result null and returns the scratch values to the chain.

// The one funnel of evaluation reports: severity 1 with the texts "", "", subject, "", "", "".
void ExprReportEvalError(const char* subject);

// The math-error rule: clear errno right before a mathematics-library call, then ask this after
// the call and the arithmetic that follows it. True (after reporting under name) when errno was
// set, which fails the evaluation.
bool ExprMathErrorReported(const char* name);

// Value-mode handlers of the operators (codes 3-36).
bool ExprEvalNot(const ExprOperation& op, LVRUTLExprValue* result);
bool ExprEvalBitnot(const ExprOperation& op, LVRUTLExprValue* result);
bool ExprEvalNegate(const ExprOperation& op, LVRUTLExprValue* result);
bool ExprEvalPow(const ExprOperation& op, LVRUTLExprValue* result);
// div, mod: both refuse a zero divisor.
bool ExprEvalDivision(const ExprOperation& op, LVRUTLExprValue* result);
bool ExprEvalSub(const ExprOperation& op, LVRUTLExprValue* result);
// add, mul: one or more children, folded left to right.
bool ExprEvalArithmeticChain(const ExprOperation& op, LVRUTLExprValue* result);
bool ExprEvalStrcat(const ExprOperation& op, LVRUTLExprValue* result);
// shiftl, shiftr.
bool ExprEvalShift(const ExprOperation& op, LVRUTLExprValue* result);
// lt, gt, le, ge, eq, ne: as numbers when both operands are, as texts otherwise.
bool ExprEvalRelational(const ExprOperation& op, LVRUTLExprValue* result);
// strlt, strgt, strle, strge, streq, strne.
bool ExprEvalStringRelational(const ExprOperation& op, LVRUTLExprValue* result);
// cmp, strcmp, strcmp_nc.
bool ExprEvalThreeWay(const ExprOperation& op, LVRUTLExprValue* result);
// bitand, bitor, bitxor.
bool ExprEvalBitwise(const ExprOperation& op, LVRUTLExprValue* result);
// and, or (the second operand only when it decides), xor.
bool ExprEvalLogical(const ExprOperation& op, LVRUTLExprValue* result);
bool ExprEvalConditional(const ExprOperation& op, LVRUTLExprValue* result);
// The conditional's type in type mode, from its branches' types.
LVRUTL_EXPR_TYPE ExprConditionalType(const ExprEvalScope& scope, LVRUTL_EXPR* node);

}  // namespace lvrutl::internal
