// What one step of a compiled expression program does: the one enumeration that the compiler's
// instructions, the block executor's plan and the record executor's code share, each step
// decoded from its node's code once, when compiling. Constants only; any thread. Not installed.
#pragma once

#include "LVRUTLCommon/expression/LVRUTL_EXPR.h"
#include "LVRUTLCommon/expression/internal/ExprKernels.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace lvrutl::internal {

// Operands and results are doubles that hold a value of the step's type exactly (a bool as 1.0
// or 0.0, an int as itself), so that reading one as a real, an int or a bool is the value
// table's conversion. The steps up to kNot compute by a kernel of ExprKernels.h.
enum class ExprStep : std::uint8_t {
    // One operation on a[0] and a[1]; the first six are the arithmetic of the block executor's
    // fused loops. add and mul are one step per further operand, a[0] the total so far; min and
    // max likewise.
    kAdd,
    kSub,
    kMul,
    kDiv,  // fails on a zero divisor
    kMin,
    kMax,
    kMod,  // fails on a zero divisor or by errno
    kPow,  // fails by errno
    kNegate,
    kAbs,
    // lt ... ne as 1.0 or 0.0, in code order.
    kLt,
    kGt,
    kLe,
    kGe,
    kEq,
    kNe,
    kTruth,    // the bool of a[0]
    kNot,      // the bool of a[0], negated
    kReadInt,  // a[0], a bound column, read as an int
    kSqrt,     // the routine on a[0]; fails by errno (below zero)
    kMath,     // routine on a[0]; fails by errno
    kReal,     // any other numeric built-in: the walker's handler on up to three reals
    kValue,    // any other built-in on typed operands: the walker's handler
    kWalk,     // the walker's value of node, read as type (the real, int or bool reading)
    // One record only.
    kJump,
    kJumpIfTrue,
    kJumpIfFalse,
    kMove,  // the chosen branch's value
    // Block only.
    kSelect,  // a[1] where a[0] is true, else a[2]
    kAnd,     // both bools
    kOr,
    // The record code only: lt ... ne into the result, then a jump when it does not hold (a
    // relation and the jump-if-false after it); then the end, whose a[0] is the result.
    kJumpUnlessLt,
    kJumpUnlessGt,
    kJumpUnlessLe,
    kJumpUnlessGe,
    kJumpUnlessEq,
    kJumpUnlessNe,
    kEnd,
    kEndTestingErrno,  // the end of a code whose steps leave their failures in errno
};

// add ... max: the arithmetic that the block executor's fused loops compute.
constexpr bool ExprIsFusedArithmetic(ExprStep step) {
    return step <= ExprStep::kMax;
}

constexpr bool ExprIsRelationStep(ExprStep step) {
    return step >= ExprStep::kLt && step <= ExprStep::kNe;
}

constexpr bool ExprIsJump(ExprStep step) {
    return step == ExprStep::kJump || step == ExprStep::kJumpIfTrue ||
           step == ExprStep::kJumpIfFalse;
}

constexpr bool ExprIsRelationJump(ExprStep step) {
    return step >= ExprStep::kJumpUnlessLt && step <= ExprStep::kJumpUnlessNe;
}

// The step at the place in the run of steps that starts at to where step stands in the run that
// starts at from: between the relations and their jumps, which follow the order of the codes.
constexpr ExprStep ExprStepInRun(ExprStep step, ExprStep from, ExprStep to) {
    return static_cast<ExprStep>(static_cast<int>(to) +
                                 (static_cast<int>(step) - static_cast<int>(from)));
}

// The code of a relation step or of a relation jump.
constexpr LVRUTL_EXPR_OP ExprRelationOfStep(ExprStep step) {
    const ExprStep first = ExprIsRelationJump(step) ? ExprStep::kJumpUnlessLt : ExprStep::kLt;
    return static_cast<LVRUTL_EXPR_OP>(LVRUTL_OP_LT +
                                       (static_cast<int>(step) - static_cast<int>(first)));
}

// The relation that a relation jump tests.
constexpr ExprStep ExprRelationStepOf(ExprStep jump) {
    return ExprStepInRun(jump, ExprStep::kJumpUnlessLt, ExprStep::kLt);
}

// The relation jump that tests relation and jumps when it does not hold.
constexpr ExprStep ExprRelationJumpOf(ExprStep relation) {
    return ExprStepInRun(relation, ExprStep::kLt, ExprStep::kJumpUnlessLt);
}

// The codes that the executors compute in line by their kernels, with their steps.
struct ExprInLineCode {
    LVRUTL_EXPR_OP op;
    ExprStep step;
};

inline constexpr ExprInLineCode kExprInLineCodes[] = {
    {LVRUTL_OP_SUB, ExprStep::kSub},       {LVRUTL_OP_DIV, ExprStep::kDiv},
    {LVRUTL_OP_MOD, ExprStep::kMod},       {LVRUTL_OP_POW, ExprStep::kPow},
    {LVRUTL_OP_NEGATE, ExprStep::kNegate}, {LVRUTL_OP_ABS, ExprStep::kAbs},
    {LVRUTL_OP_LT, ExprStep::kLt},         {LVRUTL_OP_GT, ExprStep::kGt},
    {LVRUTL_OP_LE, ExprStep::kLe},         {LVRUTL_OP_GE, ExprStep::kGe},
    {LVRUTL_OP_EQ, ExprStep::kEq},         {LVRUTL_OP_NE, ExprStep::kNe},
    {LVRUTL_OP_NOT, ExprStep::kNot},       {LVRUTL_OP_SQRT, ExprStep::kSqrt},
};

constexpr bool RelationsFollowTheCodes() {
    for (const ExprInLineCode& code : kExprInLineCodes) {
        if (ExprIsRelationStep(code.step) && ExprRelationOfStep(code.step) != code.op)
            return false;
    }
    return ExprRelationOfStep(ExprStep::kJumpUnlessNe) == LVRUTL_OP_NE;
}
static_assert(RelationsFollowTheCodes(), "the relation steps follow the order of the codes");

// The step of a code that the executors compute in line by its kernel, or byHandler for any
// other code (kReal or kValue, as its row of the code table gives a handler on reals or on
// values; the mathematics-library routines are found by ExprMathRoutineOf).
constexpr ExprStep ExprInLineStepOf(LVRUTL_EXPR_OP op, ExprStep byHandler) {
    for (const ExprInLineCode& code : kExprInLineCodes) {
        if (code.op == op)
            return code.step;
    }
    return byHandler;
}

// The kernel of a two-operand step that the executors run in line: add ... max (a quotient's
// divisor tested first) and the relations, as 1.0 or 0.0.
template <ExprStep step>
inline double ExprApply(double x, double y) {
    if constexpr (step == ExprStep::kAdd) {
        return ExprSum(x, y);
    } else if constexpr (step == ExprStep::kSub) {
        return ExprDifference(x, y);
    } else if constexpr (step == ExprStep::kMul) {
        return ExprProduct(x, y);
    } else if constexpr (step == ExprStep::kDiv) {
        return ExprQuotient(x, y);
    } else if constexpr (step == ExprStep::kMin) {
        return ExprMinStep(x, y);
    } else if constexpr (step == ExprStep::kMax) {
        return ExprMaxStep(x, y);
    } else {
        static_assert(ExprIsRelationStep(step), "a two-operand step with a kernel");
        return ExprRealOfTruth(ExprRelationHolds(ExprRelationOfStep(step), x, y));
    }
}

// The one dispatcher of the executors' loops: f called with step as a compile-time constant (a
// std::integral_constant), one of the steps of the set, the last when step is none of the others;
// so that a loop over a block is compiled for its own kernel.
template <ExprStep... kSteps>
struct ExprStepSet {};

template <ExprStep kFirst, ExprStep... kRest, typename F>
inline decltype(auto) ExprDispatch(ExprStepSet<kFirst, kRest...>, ExprStep step, F&& f) {
    if constexpr (sizeof...(kRest) == 0) {
        return f(std::integral_constant<ExprStep, kFirst>{});
    } else {
        if (step == kFirst)
            return f(std::integral_constant<ExprStep, kFirst>{});
        return ExprDispatch(ExprStepSet<kRest...>{}, step, std::forward<F>(f));
    }
}

}  // namespace lvrutl::internal
