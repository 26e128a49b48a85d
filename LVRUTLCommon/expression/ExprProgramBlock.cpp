// The block executor of compiled programs: each step of the program's block plan (an instruction,
// or a few fused by ExprProgramBlockPlan.cpp) as one loop over a block of records, both branches
// of a conditional included, with the reports held back. It is the fast path only:
// whenever a record of the block fails, or an untaken branch does, the block answers false and
// the caller redoes it record by record with the exact executor, which decides what fails and
// reports it. The plain IEEE operations run in line and the mathematics-library routines run
// over the block with one errno test; every other code calls the walker's own handler for each
// record.
#include "LVRUTLCommon/expression/internal/ExprProgramCode.h"

#include "LVRUTLCommon/expression/internal/ExprNumericFunctions.h"
#include "LVRUTLCommon/platform/internal/ThreadSlot.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

namespace lvrutl::internal {
namespace {

using Block = LVRUTLExprProgramState::Registers;

using Code = LVRUTLExprProgram::Code;

// Two operands in, one result out, for every record: from two blocks, or with one side a
// constant, read once rather than from its block of copies. A result never shares its register
// with an operand (the compiler sees to it), which lets the loops run on vectors.
template <typename Operation>
void Binary(const Code& code, const ExprInstruction& in, const Block& block, double* __restrict d,
            std::size_t n, Operation operation) {
    const double* __restrict a = block.slots[in.a[0]];
    const double* __restrict b = block.slots[in.a[1]];
    if (code.IsConstantSlot(in.a[0])) {
        const double x = a[0];
        for (std::size_t i = 0; i < n; ++i)
            d[i] = operation(x, b[i]);
        return;
    }
    if (code.IsConstantSlot(in.a[1])) {
        const double y = b[0];
        for (std::size_t i = 0; i < n; ++i)
            d[i] = operation(a[i], y);
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        d[i] = operation(a[i], b[i]);
}

// The step sets that the loops are dispatched over: the two-operand steps that cannot fail, the
// arithmetic of the fused loops (every one but the quotient inside, every one outside), their
// sides and joins when both sides are fused, and the relations of a choice.
constexpr ExprStepSet<ExprStep::kAdd, ExprStep::kSub, ExprStep::kMul, ExprStep::kMin,
                      ExprStep::kMax, ExprStep::kLt, ExprStep::kGt, ExprStep::kLe, ExprStep::kGe,
                      ExprStep::kEq, ExprStep::kNe>
    kUnfailingPairs;
constexpr ExprStepSet<ExprStep::kAdd, ExprStep::kSub, ExprStep::kMul, ExprStep::kMin,
                      ExprStep::kMax>
    kInnerSteps;
constexpr ExprStepSet<ExprStep::kAdd, ExprStep::kSub, ExprStep::kMul, ExprStep::kMin,
                      ExprStep::kMax, ExprStep::kDiv>
    kOuterSteps;
constexpr ExprStepSet<ExprStep::kAdd, ExprStep::kSub, ExprStep::kMul> kSides;
constexpr ExprStepSet<ExprStep::kAdd, ExprStep::kSub, ExprStep::kMul, ExprStep::kDiv> kJoins;
constexpr ExprStepSet<ExprStep::kLt, ExprStep::kGt, ExprStep::kLe, ExprStep::kGe, ExprStep::kEq,
                      ExprStep::kNe>
    kRelations;

// A step's kernel as a type of its own, so that each loop over it is compiled for the kernel.
template <ExprStep step>
struct Kernel {
    double operator()(double x, double y) const { return ExprApply<step>(x, y); }
};

template <typename Operation>
void Unary(const double* __restrict a, double* __restrict d, std::size_t n, Operation operation) {
    for (std::size_t i = 0; i < n; ++i)
        d[i] = operation(a[i]);
}

// A quotient is refused where the divisor is zero. The flag is a 64-bit integer set with a
// select, the form that the compilers turn into vector code along with the quotients.
bool Divide(const double* __restrict a, const double* __restrict b, double* __restrict d,
            std::size_t n) {
    std::uint64_t zero = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double divisor = b[i];
        zero = ExprIsZeroDivisor(divisor) ? 1 : zero;
        d[i] = ExprQuotient(a[i], divisor);
    }
    return zero == 0;
}

// Both branches read before choosing, so that the loop has no branch of its own.
void Select(const double* __restrict condition, const double* __restrict then,
            const double* __restrict otherwise, double* __restrict d, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const double chosen = then[i];
        const double other = otherwise[i];
        d[i] = ExprTruth(condition[i]) ? chosen : other;
    }
}

// The record-at-a-time computation of in, for every record.
bool EachRecord(const ExprInstruction& in, const ExprEvalScope& scope, const Block& block,
                double* d, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        double x[3] = {};
        for (std::size_t k = 0; k < in.operands; ++k)
            x[k] = block.slots[in.a[k]][i];
        if (!ExprComputeStep(in, scope, x, 0, &d[i]))
            return false;
    }
    return true;
}

// A mathematics-library routine over the block, errno cleared once: a routine that would make
// the handler fail for some record leaves errno set, and the block is redone.
bool MathRoutine(ExprMathRoutine routine, const double* a, double* d, std::size_t n) {
    errno = 0;
    for (std::size_t i = 0; i < n; ++i)
        d[i] = routine(a[i]);
    return errno == 0;
}

// sqrt in line and on vectors: this file is built without errno from the mathematics routines
// it expands in line, and the test stands in for it, since the C library's sqrt sets errno
// exactly for an argument below zero (not for -0.0, nor for NaN).
bool SquareRoot(const double* __restrict a, double* __restrict d, std::size_t n) {
    std::uint64_t negative = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = a[i];
        negative = x < 0.0 ? 1 : negative;
        d[i] = std::sqrt(x);
    }
    return negative == 0;
}

bool RunStep(const Code& code, const ExprInstruction& in, const ExprEvalScope& scope,
             const Block& block, double* d, std::size_t n) {
    const double* a = in.operands > 0 ? block.slots[in.a[0]] : nullptr;
    const double* b = in.operands > 1 ? block.slots[in.a[1]] : nullptr;
    switch (in.step) {
        case ExprStep::kAdd:
        case ExprStep::kSub:
        case ExprStep::kMul:
        case ExprStep::kMin:
        case ExprStep::kMax:
        case ExprStep::kLt:
        case ExprStep::kGt:
        case ExprStep::kLe:
        case ExprStep::kGe:
        case ExprStep::kEq:
        case ExprStep::kNe:
            ExprDispatch(kUnfailingPairs, in.step, [&](auto step) {
                Binary(code, in, block, d, n, Kernel<decltype(step)::value>{});
            });
            return true;
        case ExprStep::kDiv:
            return Divide(a, b, d, n);
        case ExprStep::kNegate:
            Unary(a, d, n, [](double x) { return ExprNegation(x); });
            return true;
        case ExprStep::kAbs:
            Unary(a, d, n, [](double x) { return ExprMagnitude(x); });
            return true;
        case ExprStep::kTruth:
            Unary(a, d, n, [](double x) { return ExprRealOfTruth(ExprTruth(x)); });
            return true;
        case ExprStep::kNot:
            Unary(a, d, n, [](double x) { return ExprRealOfTruth(!ExprTruth(x)); });
            return true;
        case ExprStep::kSqrt:
            return SquareRoot(a, d, n);
        case ExprStep::kMath:
            return MathRoutine(in.routine, a, d, n);
        case ExprStep::kAnd:
            Binary(code, in, block, d, n, [](double x, double y) {
                return ExprRealOfTruth(ExprTruth(x) && ExprTruth(y));
            });
            return true;
        case ExprStep::kOr:
            Binary(code, in, block, d, n, [](double x, double y) {
                return ExprRealOfTruth(ExprTruth(x) || ExprTruth(y));
            });
            return true;
        case ExprStep::kSelect:
            Select(a, b, block.slots[in.a[2]], d, n);
            return true;
        default:
            return EachRecord(in, scope, block, d, n);
    }
}

// --- The fused forms: each step of the walker rounded on its own, one operation a statement.

// An operand of a fused loop at record i: a block's value, or a step on two blocks' values.
struct Value {
    const double* x;
    double operator()(std::size_t i) const { return x[i]; }
};

template <ExprStep step>
struct Pair {
    const double* x;
    const double* y;
    double operator()(std::size_t i) const { return ExprApply<step>(x[i], y[i]); }
};

// left outer right at every record; a quotient by zero refuses the block (the flag set by a
// select and joined by max, the form that vectorises along with the quotient). The result may be
// the block of an operand (the register of a value that this step reads for the last time),
// which an element-wise loop allows: the simd pragma vectorises it without the no-alias promise
// the other loops make.
template <ExprStep outer, typename Left, typename Right>
bool FusedLoop(Left left, Right right, double* d, std::size_t n) {
    std::uint64_t zero = 0;
#pragma omp simd reduction(max : zero)
    for (std::size_t i = 0; i < n; ++i) {
        const double l = left(i);
        const double r = right(i);
        if constexpr (outer == ExprStep::kDiv)
            zero = ExprIsZeroDivisor(r) ? 1 : zero;
        d[i] = ExprApply<outer>(l, r);
    }
    return zero == 0;
}

// (x inner y) outer z, or z outer (x inner y).
bool TwoSteps(const ExprBlockStep& step, const Block& block, double* d, std::size_t n) {
    const double* x = block.slots[step.a[0]];
    const double* y = block.slots[step.a[1]];
    const Value z{block.slots[step.a[2]]};
    return ExprDispatch(kInnerSteps, step.inner, [&](auto inner) {
        const Pair<decltype(inner)::value> pair{x, y};
        return ExprDispatch(kOuterSteps, step.outer, [&](auto outer) {
            constexpr ExprStep kOuter = decltype(outer)::value;
            if (step.innerRight)
                return FusedLoop<kOuter>(z, pair, d, n);
            return FusedLoop<kOuter>(pair, z, d, n);
        });
    });
}

// (x inner y) outer (z other w).
bool BothSides(const ExprBlockStep& step, const Block& block, double* d, std::size_t n) {
    const double* x = block.slots[step.a[0]];
    const double* y = block.slots[step.a[1]];
    const double* z = block.slots[step.a[2]];
    const double* w = block.slots[step.a[3]];
    return ExprDispatch(kSides, step.inner, [&](auto inner) {
        return ExprDispatch(kSides, step.other, [&](auto other) {
            return ExprDispatch(kJoins, step.outer, [&](auto outer) {
                return FusedLoop<decltype(outer)::value>(Pair<decltype(inner)::value>{x, y},
                                                         Pair<decltype(other)::value>{z, w}, d, n);
            });
        });
    });
}

// x relation y ? then : otherwise, both branches read before choosing; the result may be the
// block of x or y, as in the two-step loop.
template <ExprStep relation>
void ChoiceLoop(const ExprBlockStep& step, const Block& block, double* d, std::size_t n) {
    const double* x = block.slots[step.a[0]];
    const double* y = block.slots[step.a[1]];
    const double* then = block.slots[step.a[2]];
    const double* otherwise = block.slots[step.a[3]];
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i) {
        const double chosen = then[i];
        const double other = otherwise[i];
        d[i] = ExprTruth(ExprApply<relation>(x[i], y[i])) ? chosen : other;
    }
}

void Choice(const ExprBlockStep& step, const Block& block, double* d, std::size_t n) {
    ExprDispatch(kRelations, step.relation,
                 [&](auto relation) { ChoiceLoop<decltype(relation)::value>(step, block, d, n); });
}

// Whether step computes every record without a handler of the walker and without a check that
// could refuse the block: then the last step may write straight into the caller's array.
bool CannotFail(const Code& code, const ExprBlockStep& step) {
    if (step.form == ExprBlockForm::kTwoSteps || step.form == ExprBlockForm::kBothSides)
        return step.outer != ExprStep::kDiv;
    if (step.form == ExprBlockForm::kChoice)
        return true;
    const ExprStep computed = code.instructions[step.instruction].step;
    switch (computed) {
        case ExprStep::kAdd:
        case ExprStep::kSub:
        case ExprStep::kMul:
        case ExprStep::kMin:
        case ExprStep::kMax:
        case ExprStep::kNegate:
        case ExprStep::kAbs:
        case ExprStep::kTruth:
        case ExprStep::kNot:
        case ExprStep::kSelect:
        case ExprStep::kAnd:
        case ExprStep::kOr:
            return true;
        default:
            return ExprIsRelationStep(computed);
    }
}

// Whether out[0, n) shares memory with the block of some column, which a host may evaluate into.
bool OverlapsColumns(const Code& code, const Block& block, const double* out, std::size_t n) {
    const std::less<const double*> before;
    for (int c = 0; c < code.columns; ++c) {
        const double* column = block.slots[code.ColumnSlot(c)];
        if (before(out, column + n) && before(column, out + n))
            return true;
    }
    return false;
}

bool RunBlockStep(const Code& code, const ExprBlockStep& step, const ExprEvalScope& scope,
                  const Block& block, double* d, std::size_t n) {
    switch (step.form) {
        case ExprBlockForm::kTwoSteps:
            return TwoSteps(step, block, d, n);
        case ExprBlockForm::kBothSides:
            return BothSides(step, block, d, n);
        case ExprBlockForm::kChoice:
            Choice(step, block, d, n);
            return true;
        default:
            return RunStep(code, code.instructions[step.instruction], scope, block, d, n);
    }
}

}  // namespace

bool ExprRunBlock(const Code& code, Block& block, std::size_t n, double* out) {
    assert(!code.callsWalker && "a program that calls the walker runs record by record");
    const ExprReportHold hold;
    const ExprEvalScope scope{code.hooks, code.ctx, &block.chain, &ThreadSlot<ExprEvalDepth>()};
    const std::vector<ExprBlockStep>& steps = code.blockSteps;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const ExprBlockStep& step = steps[s];
        double* d = block.storage.data() + step.result * LVRUTLExprProgram::kBlockRecords;
        const bool final = s + 1 == steps.size() && step.result == code.resultSlot;
        if (final && CannotFail(code, step) && !hold.Held() &&
            !OverlapsColumns(code, block, out, n)) {
            RunBlockStep(code, step, scope, block, out, n);
            return true;
        }
        if (!RunBlockStep(code, step, scope, block, d, n))
            return false;
    }
    if (hold.Held())
        return false;
    std::memcpy(out, block.slots[code.resultSlot], n * sizeof(double));
    return true;
}

}  // namespace lvrutl::internal
