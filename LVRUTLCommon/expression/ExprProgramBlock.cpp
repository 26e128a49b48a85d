// The block executor of compiled programs: each instruction as one loop over a block of records,
// both branches of a conditional included, with the reports held back. It is the fast path only:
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

// A quotient is refused where the divisor is zero.
bool Divide(const double* a, const double* b, double* d, std::size_t n) {
    bool zero = false;
    for (std::size_t i = 0; i < n; ++i) {
        zero |= b[i] == 0.0;
        d[i] = a[i] / b[i];
    }
    return !zero;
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
        case ExprStep::kSelect: {
            const double* c = block.slots[in.a[2]];
            for (std::size_t i = 0; i < n; ++i)
                d[i] = a[i] != 0.0 ? b[i] : c[i];
            return true;
        }
        default:
            return EachRecord(in, scope, block, d, n);
    }
}

bool IsOneRecordOnly(ExprStep step) {
    switch (step) {
        case ExprStep::kJumpIfTrue:
        case ExprStep::kJumpIfFalse:
        case ExprStep::kJump:
        case ExprStep::kMove:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool ExprRunBlock(const Code& code, Block& block, std::size_t n) {
    assert(!code.callsWalker && "a program that calls the walker runs record by record");
    const ExprReportHold hold;
    const ExprEvalScope scope{code.hooks, code.ctx, &block.chain, &ThreadSlot<ExprEvalDepth>()};
    for (const ExprInstruction& in : code.instructions) {
        if (IsOneRecordOnly(in.step))
            continue;
        double* d = block.storage.data() + in.result * LVRUTLExprProgram::kBlockRecords;
        if (!RunStep(code, in, scope, block, d, n))
            return false;
    }
    return !hold.Held();
}

}  // namespace lvrutl::internal
