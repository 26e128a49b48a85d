// The exact executor of compiled programs: one record, in the walker's order, each instruction
// computed by the walker's own handlers, so that failures and their reports are the walker's.
// Also what every other path falls back on: the block executor's uncommon codes and the
// compiler's folding compute one record here.
#include "LVRUTLCommon/expression/internal/ExprProgramCode.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/platform/internal/ThreadSlot.h"

#include <cassert>

namespace lvrutl::internal {
namespace {

// A record holding x as a value of type (bool, int or real), which x holds exactly.
LVRUTLExprValue TypedValue(LVRUTL_EXPR_TYPE type, double x) {
    LVRUTLExprValue value;
    switch (type) {
        case LVRUTL_TYPE_BOOL:
            value.type = LVRUTL_TYPE_BOOL;
            value.payload.boolean = ExprTruth(x);
            break;
        case LVRUTL_TYPE_INT:
            value.type = LVRUTL_TYPE_INT;
            value.payload.integer = static_cast<int>(x);
            break;
        default:
            value.type = LVRUTL_TYPE_REAL;
            value.payload.real = x;
            break;
    }
    return value;
}

// The walker's value of the instruction's subtree, as its consumer reads it.
bool Walk(const ExprInstruction& in, const ExprEvalScope& scope, int level, double* out) {
    if (in.type == LVRUTL_TYPE_REAL)
        return ExprEvalNode(scope, in.node, out, level);
    LVRUTLExprValue* value = ExprTakeValue(scope.chain);
    const bool computed = ExprEvalNode(scope, in.node, value, level);
    if (computed)
        *out = in.type == LVRUTL_TYPE_INT ? ExprIntOf(value) : ExprRealOfTruth(ExprBoolOf(value));
    ExprReturnValue(value, scope.chain);
    return computed;
}

// The handler of the instruction's code on operands made typed records again.
bool ValueStep(const ExprInstruction& in, const ExprEvalScope& scope, const double* x, int level,
               double* out) {
    LVRUTLExprValue operands[ExprOperation::kMostOperands];
    ExprOperation op(scope, in.node, level);
    for (std::size_t i = 0; i < in.operands; ++i) {
        operands[i] = TypedValue(in.aType[i], x[i]);
        op.operands[i] = &operands[i];
    }
    LVRUTLExprValue result;
    const bool computed = in.valueOp(op, &result);
    // The operands are this frame's, not the chain's.
    for (LVRUTLExprValue*& operand : op.operands)
        operand = nullptr;
    if (computed)
        *out = ExprRealOf(&result);
    return computed;
}

// The steps that only steer a record through the program: a jump moves pc to just before its
// target when it is taken, and a select, and or or computes nothing on one record, since the
// branch taken already wrote the slot. True for those steps.
bool ControlStep(const ExprInstruction& in, const double* x, std::size_t* pc) {
    switch (in.step) {
        case ExprStep::kSelect:
        case ExprStep::kAnd:
        case ExprStep::kOr:
            return true;
        case ExprStep::kJump:
            *pc = in.target - 1;
            return true;
        case ExprStep::kJumpIfTrue:
        case ExprStep::kJumpIfFalse:
            if (ExprTruth(x[0]) == (in.step == ExprStep::kJumpIfTrue))
                *pc = in.target - 1;
            return true;
        default:
            return false;
    }
}

}  // namespace

double ExprReadRealAs(LVRUTL_EXPR_TYPE type, double x) {
    LVRUTLExprValue value = TypedValue(LVRUTL_TYPE_REAL, x);
    if (type == LVRUTL_TYPE_INT)
        return ExprIntOf(&value);
    if (type == LVRUTL_TYPE_BOOL)
        return ExprRealOfTruth(ExprBoolOf(&value));
    return x;
}

bool ExprComputeStep(const ExprInstruction& in, const ExprEvalScope& scope, const double* x,
                     int outer, double* out) {
    const int level = outer + in.level;
    if (in.realOp != nullptr)
        return in.realOp(in.op, x, out);
    if (in.valueOp != nullptr)
        return ValueStep(in, scope, x, level, out);
    switch (in.step) {
        case ExprStep::kWalk:
            return Walk(in, scope, level, out);
        case ExprStep::kReadInt:
            *out = ExprReadRealAs(LVRUTL_TYPE_INT, x[0]);
            return true;
        case ExprStep::kAdd:
        case ExprStep::kMul:
        case ExprStep::kMin:
        case ExprStep::kMax: {
            constexpr ExprStepSet<ExprStep::kAdd, ExprStep::kMul, ExprStep::kMin, ExprStep::kMax>
                kChains;
            *out = ExprDispatch(kChains, in.step, [x](auto step) {
                return ExprApply<decltype(step)::value>(x[0], x[1]);
            });
            return true;
        }
        case ExprStep::kTruth:
            *out = ExprRealOfTruth(ExprTruth(x[0]));
            return true;
        case ExprStep::kMove:
            *out = x[0];
            return true;
        default:
            // The jumps, select, and, or: every executor steers or chooses with them itself, and
            // the compiler never folds them.
            assert(false && "a steering step reached the step computation");
            return true;
    }
}

bool ExprRunExact(const LVRUTLExprProgram::Code& code, LVRUTLExprProgramState::Registers& state,
                  void* ctx, std::size_t first, double* out) {
    ExprEvalDepth& depth = ThreadSlot<ExprEvalDepth>();
    const int outer = depth.levels;
    // Inside a hook, deep enough that the limit might be reached: only the walker knows where.
    if (outer + code.depth > kExprMaxTreeDepth)
        return LVRUTLExpression::ExprEvalReal(code.hooks, ctx, code.tree, out, &state.chain);
    const ExprEvalScope scope{code.hooks, ctx, &state.chain, &depth};
    const std::vector<ExprInstruction>& instructions = code.instructions;
    bool succeeded = true;
    for (std::size_t pc = 0; pc < instructions.size(); ++pc) {
        const ExprInstruction& in = instructions[pc];
        double x[3] = {};
        for (std::size_t i = 0; i < in.operands; ++i)
            x[i] = state.slots[in.a[i]][first];
        if (ControlStep(in, x, &pc))
            continue;
        double* result =
            state.storage.data() + in.result * LVRUTLExprProgram::kBlockRecords + first;
        if (!ExprComputeStep(in, scope, x, outer, result)) {
            succeeded = false;
            break;
        }
    }
    depth.levels = outer;
    if (succeeded)
        *out = state.slots[code.resultSlot][first];
    return succeeded;
}

}  // namespace lvrutl::internal
