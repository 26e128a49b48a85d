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

double Bool(bool b) {
    return b ? 1.0 : 0.0;
}
// lt ... ne on two numbers, each relation a loop of its own.
template <LVRUTL_EXPR_OP op>
void RelationLoop(const Code& code, const ExprInstruction& in, const Block& block, double* d,
                  std::size_t n) {
    Binary(code, in, block, d, n, [](double x, double y) { return ExprRelationOf(op, x, y); });
}

void Relation(const Code& code, const ExprInstruction& in, const Block& block, double* d,
              std::size_t n) {
    switch (in.op) {
        case LVRUTL_OP_LT:
            return RelationLoop<LVRUTL_OP_LT>(code, in, block, d, n);
        case LVRUTL_OP_GT:
            return RelationLoop<LVRUTL_OP_GT>(code, in, block, d, n);
        case LVRUTL_OP_LE:
            return RelationLoop<LVRUTL_OP_LE>(code, in, block, d, n);
        case LVRUTL_OP_GE:
            return RelationLoop<LVRUTL_OP_GE>(code, in, block, d, n);
        case LVRUTL_OP_EQ:
            return RelationLoop<LVRUTL_OP_EQ>(code, in, block, d, n);
        default:
            return RelationLoop<LVRUTL_OP_NE>(code, in, block, d, n);
    }
}

// A quotient is refused where the divisor is zero. The flag is a 64-bit integer set with a
// select, the form that the compilers turn into vector code along with the quotients.
bool Divide(const double* __restrict a, const double* __restrict b, double* __restrict d,
            std::size_t n) {
    std::uint64_t zero = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double divisor = b[i];
        zero = divisor == 0.0 ? 1 : zero;
        d[i] = a[i] / divisor;
    }
    return zero == 0;
}

// Both branches read before choosing, so that the loop has no branch of its own.
void Select(const double* __restrict condition, const double* __restrict then,
            const double* __restrict otherwise, double* __restrict d, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const double chosen = then[i];
        const double other = otherwise[i];
        d[i] = condition[i] != 0.0 ? chosen : other;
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

bool RunReal(const Code& code, const ExprInstruction& in, const ExprEvalScope& scope,
             const Block& block, double* d, std::size_t n) {
    const double* a = block.slots[in.a[0]];
    switch (in.op) {
        case LVRUTL_OP_NEGATE:
            for (std::size_t i = 0; i < n; ++i)
                d[i] = -a[i];
            return true;
        case LVRUTL_OP_ABS:
            for (std::size_t i = 0; i < n; ++i)
                d[i] = std::fabs(a[i]);
            return true;
        case LVRUTL_OP_SUB:
            Binary(code, in, block, d, n, [](double x, double y) { return x - y; });
            return true;
        case LVRUTL_OP_DIV:
            return Divide(a, block.slots[in.a[1]], d, n);
        case LVRUTL_OP_SQRT:
            return SquareRoot(a, d, n);
        default:
            break;
    }
    if (const ExprMathRoutine routine = ExprMathRoutineOf(in.op))
        return MathRoutine(routine, a, d, n);
    return EachRecord(in, scope, block, d, n);
}

bool RunStep(const Code& code, const ExprInstruction& in, const ExprEvalScope& scope,
             const Block& block, double* d, std::size_t n) {
    const double* a = in.operands > 0 ? block.slots[in.a[0]] : nullptr;
    const double* b = in.operands > 1 ? block.slots[in.a[1]] : nullptr;
    switch (in.step) {
        case ExprStep::kReal:
            return RunReal(code, in, scope, block, d, n);
        case ExprStep::kValue:
            if (!ExprIsRelation(in.op))
                return EachRecord(in, scope, block, d, n);
            Relation(code, in, block, d, n);
            return true;
        case ExprStep::kAdd:
            Binary(code, in, block, d, n, [](double x, double y) { return x + y; });
            return true;
        case ExprStep::kMul:
            Binary(code, in, block, d, n, [](double x, double y) { return x * y; });
            return true;
        case ExprStep::kMin:
            Binary(code, in, block, d, n, ExprMinStep);
            return true;
        case ExprStep::kMax:
            Binary(code, in, block, d, n, ExprMaxStep);
            return true;
        case ExprStep::kAnd:
            Binary(code, in, block, d, n,
                   [](double x, double y) { return Bool(x != 0.0 && y != 0.0); });
            return true;
        case ExprStep::kOr:
            Binary(code, in, block, d, n,
                   [](double x, double y) { return Bool(x != 0.0 || y != 0.0); });
            return true;
        case ExprStep::kTruth:
            for (std::size_t i = 0; i < n; ++i)
                d[i] = Bool(a[i] != 0.0);
            return true;
        case ExprStep::kSelect:
            Select(a, b, block.slots[in.a[2]], d, n);
            return true;
        default:
            return EachRecord(in, scope, block, d, n);
    }
}

// --- The fused forms: each step of the walker rounded on its own, one operation a statement.

template <ExprBlockOp op>
double Apply(double x, double y) {
    if constexpr (op == ExprBlockOp::kAdd)
        return x + y;
    if constexpr (op == ExprBlockOp::kSub)
        return x - y;
    if constexpr (op == ExprBlockOp::kMul)
        return x * y;
    if constexpr (op == ExprBlockOp::kMin)
        return ExprMinStep(x, y);
    if constexpr (op == ExprBlockOp::kMax)
        return ExprMaxStep(x, y);
    return x / y;
}

// (x inner y) outer z, or z outer (x inner y); a quotient by zero refuses the block (the flag
// set by a select and joined by max, the form that vectorises along with the quotient). The result
// may be the block of x or y (the register of a value that this step reads for the last time),
// which an element-wise loop allows: the simd pragma vectorises it without the no-alias promise
// the other loops make.
template <ExprBlockOp inner, ExprBlockOp outer, bool innerRight>
bool TwoStepsLoop(const double* x, const double* y, const double* z, double* d, std::size_t n) {
    std::uint64_t zero = 0;
#pragma omp simd reduction(max : zero)
    for (std::size_t i = 0; i < n; ++i) {
        const double t = Apply<inner>(x[i], y[i]);
        const double left = innerRight ? z[i] : t;
        const double right = innerRight ? t : z[i];
        if constexpr (outer == ExprBlockOp::kDiv)
            zero = right == 0.0 ? 1 : zero;
        d[i] = Apply<outer>(left, right);
    }
    return zero == 0;
}

template <ExprBlockOp inner, ExprBlockOp outer>
bool TwoStepsShaped(const ExprBlockStep& step, const Block& block, double* d, std::size_t n) {
    const double* x = block.slots[step.a[0]];
    const double* y = block.slots[step.a[1]];
    const double* z = block.slots[step.a[2]];
    if (step.innerRight)
        return TwoStepsLoop<inner, outer, true>(x, y, z, d, n);
    return TwoStepsLoop<inner, outer, false>(x, y, z, d, n);
}

template <ExprBlockOp inner>
bool TwoStepsOuter(const ExprBlockStep& step, const Block& block, double* d, std::size_t n) {
    switch (step.outer) {
        case ExprBlockOp::kAdd:
            return TwoStepsShaped<inner, ExprBlockOp::kAdd>(step, block, d, n);
        case ExprBlockOp::kSub:
            return TwoStepsShaped<inner, ExprBlockOp::kSub>(step, block, d, n);
        case ExprBlockOp::kMul:
            return TwoStepsShaped<inner, ExprBlockOp::kMul>(step, block, d, n);
        case ExprBlockOp::kMin:
            return TwoStepsShaped<inner, ExprBlockOp::kMin>(step, block, d, n);
        case ExprBlockOp::kMax:
            return TwoStepsShaped<inner, ExprBlockOp::kMax>(step, block, d, n);
        default:
            return TwoStepsShaped<inner, ExprBlockOp::kDiv>(step, block, d, n);
    }
}

bool TwoSteps(const ExprBlockStep& step, const Block& block, double* d, std::size_t n) {
    switch (step.inner) {
        case ExprBlockOp::kAdd:
            return TwoStepsOuter<ExprBlockOp::kAdd>(step, block, d, n);
        case ExprBlockOp::kSub:
            return TwoStepsOuter<ExprBlockOp::kSub>(step, block, d, n);
        case ExprBlockOp::kMul:
            return TwoStepsOuter<ExprBlockOp::kMul>(step, block, d, n);
        case ExprBlockOp::kMin:
            return TwoStepsOuter<ExprBlockOp::kMin>(step, block, d, n);
        default:
            return TwoStepsOuter<ExprBlockOp::kMax>(step, block, d, n);
    }
}

// (x inner y) outer (z other w); a quotient by zero refuses the block. The result may be the
// block of any operand, as in the two-step loop.
template <ExprBlockOp inner, ExprBlockOp other, ExprBlockOp outer>
bool BothSidesLoop(const ExprBlockStep& step, const Block& block, double* d, std::size_t n) {
    const double* x = block.slots[step.a[0]];
    const double* y = block.slots[step.a[1]];
    const double* z = block.slots[step.a[2]];
    const double* w = block.slots[step.a[3]];
    std::uint64_t zero = 0;
#pragma omp simd reduction(max : zero)
    for (std::size_t i = 0; i < n; ++i) {
        const double left = Apply<inner>(x[i], y[i]);
        const double right = Apply<other>(z[i], w[i]);
        if constexpr (outer == ExprBlockOp::kDiv)
            zero = right == 0.0 ? 1 : zero;
        d[i] = Apply<outer>(left, right);
    }
    return zero == 0;
}

template <ExprBlockOp inner, ExprBlockOp other>
bool BothSidesOuter(const ExprBlockStep& step, const Block& block, double* d, std::size_t n) {
    switch (step.outer) {
        case ExprBlockOp::kAdd:
            return BothSidesLoop<inner, other, ExprBlockOp::kAdd>(step, block, d, n);
        case ExprBlockOp::kSub:
            return BothSidesLoop<inner, other, ExprBlockOp::kSub>(step, block, d, n);
        case ExprBlockOp::kMul:
            return BothSidesLoop<inner, other, ExprBlockOp::kMul>(step, block, d, n);
        default:
            return BothSidesLoop<inner, other, ExprBlockOp::kDiv>(step, block, d, n);
    }
}

template <ExprBlockOp inner>
bool BothSidesOther(const ExprBlockStep& step, const Block& block, double* d, std::size_t n) {
    switch (step.other) {
        case ExprBlockOp::kAdd:
            return BothSidesOuter<inner, ExprBlockOp::kAdd>(step, block, d, n);
        case ExprBlockOp::kSub:
            return BothSidesOuter<inner, ExprBlockOp::kSub>(step, block, d, n);
        default:
            return BothSidesOuter<inner, ExprBlockOp::kMul>(step, block, d, n);
    }
}

bool BothSides(const ExprBlockStep& step, const Block& block, double* d, std::size_t n) {
    switch (step.inner) {
        case ExprBlockOp::kAdd:
            return BothSidesOther<ExprBlockOp::kAdd>(step, block, d, n);
        case ExprBlockOp::kSub:
            return BothSidesOther<ExprBlockOp::kSub>(step, block, d, n);
        default:
            return BothSidesOther<ExprBlockOp::kMul>(step, block, d, n);
    }
}

// x relation y ? then : otherwise, both branches read before choosing; the result may be the
// block of x or y, as in the two-step loop.
template <LVRUTL_EXPR_OP op>
void ChoiceLoop(const ExprBlockStep& step, const Block& block, double* d, std::size_t n) {
    const double* x = block.slots[step.a[0]];
    const double* y = block.slots[step.a[1]];
    const double* then = block.slots[step.a[2]];
    const double* otherwise = block.slots[step.a[3]];
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i) {
        const double chosen = then[i];
        const double other = otherwise[i];
        d[i] = ExprRelationOf(op, x[i], y[i]) != 0.0 ? chosen : other;
    }
}

void Choice(const ExprBlockStep& step, const Block& block, double* d, std::size_t n) {
    switch (step.relation) {
        case LVRUTL_OP_LT:
            return ChoiceLoop<LVRUTL_OP_LT>(step, block, d, n);
        case LVRUTL_OP_GT:
            return ChoiceLoop<LVRUTL_OP_GT>(step, block, d, n);
        case LVRUTL_OP_LE:
            return ChoiceLoop<LVRUTL_OP_LE>(step, block, d, n);
        case LVRUTL_OP_GE:
            return ChoiceLoop<LVRUTL_OP_GE>(step, block, d, n);
        case LVRUTL_OP_EQ:
            return ChoiceLoop<LVRUTL_OP_EQ>(step, block, d, n);
        default:
            return ChoiceLoop<LVRUTL_OP_NE>(step, block, d, n);
    }
}

// Whether step computes every record without a handler of the walker and without a check that
// could refuse the block: then the last step may write straight into the caller's array.
bool CannotFail(const Code& code, const ExprBlockStep& step) {
    if (step.form == ExprBlockForm::kTwoSteps || step.form == ExprBlockForm::kBothSides)
        return step.outer != ExprBlockOp::kDiv;
    if (step.form == ExprBlockForm::kChoice)
        return true;
    const ExprInstruction& in = code.instructions[step.instruction];
    switch (in.step) {
        case ExprStep::kAdd:
        case ExprStep::kMul:
        case ExprStep::kMin:
        case ExprStep::kMax:
        case ExprStep::kTruth:
        case ExprStep::kSelect:
        case ExprStep::kAnd:
        case ExprStep::kOr:
            return true;
        case ExprStep::kValue:
            return ExprIsRelation(in.op);
        case ExprStep::kReal:
            return in.op == LVRUTL_OP_NEGATE || in.op == LVRUTL_OP_ABS || in.op == LVRUTL_OP_SUB;
        default:
            return false;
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
