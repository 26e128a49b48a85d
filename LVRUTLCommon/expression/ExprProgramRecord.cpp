// The record executor of compiled programs: one record in the walker's order over a record code
// of its own, translated once from the instructions when compiling. Each step is one switch case
// on slot indices; the plain IEEE operations, the relations and the jumps run in line, the
// mathematics-library routines are called directly with errno tested once at the end, and what
// is left calls the walker's handler with the reports held back. It is the fast try only:
// whenever a step fails or might have, the record is redone with the exact executor, which
// decides what fails and reports it.
#include "LVRUTLCommon/expression/internal/ExprProgramCode.h"

#include "LVRUTLCommon/platform/internal/ThreadSlot.h"

#include <cerrno>
#include <cmath>

namespace lvrutl::internal {
namespace {

using Code = LVRUTLExprProgram::Code;

ExprRecordOp RelationOp(LVRUTL_EXPR_OP op) {
    switch (op) {
        case LVRUTL_OP_LT:
            return ExprRecordOp::kLt;
        case LVRUTL_OP_GT:
            return ExprRecordOp::kGt;
        case LVRUTL_OP_LE:
            return ExprRecordOp::kLe;
        case LVRUTL_OP_GE:
            return ExprRecordOp::kGe;
        case LVRUTL_OP_EQ:
            return ExprRecordOp::kEq;
        default:
            return ExprRecordOp::kNe;
    }
}

// A numeric built-in of the walker in line where it has a form here, else its handler.
ExprRecordOp RealOp(const ExprInstruction& in, ExprRecordStep* step) {
    switch (in.op) {
        case LVRUTL_OP_NEGATE:
            return ExprRecordOp::kNegate;
        case LVRUTL_OP_SUB:
            return ExprRecordOp::kSub;
        case LVRUTL_OP_DIV:
            return ExprRecordOp::kDiv;
        case LVRUTL_OP_MOD:
            return ExprRecordOp::kMod;
        case LVRUTL_OP_POW:
            return ExprRecordOp::kPow;
        case LVRUTL_OP_ABS:
            return ExprRecordOp::kAbs;
        default:
            break;
    }
    step->routine = ExprMathRoutineOf(in.op);
    return step->routine != nullptr ? ExprRecordOp::kMath : ExprRecordOp::kHandler;
}

ExprRecordOp ValueOp(const ExprInstruction& in) {
    if (ExprIsRelation(in.op))
        return RelationOp(in.op);
    return in.op == LVRUTL_OP_NOT ? ExprRecordOp::kNot : ExprRecordOp::kHandler;
}

// The accumulating form of op, which reads its first operand from the step before; op itself
// when it has none.
ExprRecordOp HeldForm(ExprRecordOp op) {
    switch (op) {
        case ExprRecordOp::kAdd:
            return ExprRecordOp::kAddHeld;
        case ExprRecordOp::kSub:
            return ExprRecordOp::kSubHeld;
        case ExprRecordOp::kMul:
            return ExprRecordOp::kMulHeld;
        case ExprRecordOp::kDiv:
            return ExprRecordOp::kDivHeld;
        default:
            return op;
    }
}

ExprRecordOp OpOf(const ExprInstruction& in, ExprRecordStep* step) {
    switch (in.step) {
        case ExprStep::kNormalize:
            return in.type == LVRUTL_TYPE_INT ? ExprRecordOp::kReadInt : ExprRecordOp::kTruth;
        case ExprStep::kReal:
            return RealOp(in, step);
        case ExprStep::kValue:
            return ValueOp(in);
        case ExprStep::kAdd:
            return ExprRecordOp::kAdd;
        case ExprStep::kMul:
            return ExprRecordOp::kMul;
        case ExprStep::kMin:
            return ExprRecordOp::kMin;
        case ExprStep::kMax:
            return ExprRecordOp::kMax;
        case ExprStep::kTruth:
            return ExprRecordOp::kTruth;
        case ExprStep::kMove:
            return ExprRecordOp::kMove;
        case ExprStep::kJump:
            return ExprRecordOp::kJump;
        case ExprStep::kJumpIfTrue:
            return ExprRecordOp::kJumpIfTrue;
        case ExprStep::kJumpIfFalse:
            return ExprRecordOp::kJumpIfFalse;
        default:
            return ExprRecordOp::kHandler;
    }
}

bool IsJump(ExprRecordOp op) {
    return op == ExprRecordOp::kJump || op == ExprRecordOp::kJumpIfTrue ||
           op == ExprRecordOp::kJumpIfFalse;
}

// select, and, or compute nothing on one record: the branch taken already wrote the slot.
bool IsBlockOnly(ExprStep step) {
    return step == ExprStep::kSelect || step == ExprStep::kAnd || step == ExprStep::kOr;
}

// Every step from first on, in line but a handler's (there are none without a scope), until
// the end step: false as soon as a step cannot be finished here. The value a step computes is
// kept at hand for the next, which the accumulating forms read instead of its slot. errno is
// clear when they start; a handler may clear it, so a routine's failure is looked for before
// each.
[[gnu::always_inline]] inline bool RunSteps(const ExprRecordStep* first, double* v,
                                            const ExprEvalScope* scope) {
    const ExprRecordStep* next = first;
    double held = 0.0;
    for (;;) {
        const ExprRecordStep& s = *next++;
        double r = 0.0;
        switch (s.op) {
            case ExprRecordOp::kAdd:
                r = v[s.a[0]] + v[s.a[1]];
                break;
            case ExprRecordOp::kAddHeld:
                r = held + v[s.a[1]];
                break;
            case ExprRecordOp::kSub:
                r = v[s.a[0]] - v[s.a[1]];
                break;
            case ExprRecordOp::kSubHeld:
                r = held - v[s.a[1]];
                break;
            case ExprRecordOp::kMul:
                r = v[s.a[0]] * v[s.a[1]];
                break;
            case ExprRecordOp::kMulHeld:
                r = held * v[s.a[1]];
                break;
            case ExprRecordOp::kDiv:
                if (v[s.a[1]] == 0.0)
                    return false;
                r = v[s.a[0]] / v[s.a[1]];
                break;
            case ExprRecordOp::kDivHeld:
                if (v[s.a[1]] == 0.0)
                    return false;
                r = held / v[s.a[1]];
                break;
            case ExprRecordOp::kMod:
                if (v[s.a[1]] == 0.0)
                    return false;
                r = std::fmod(v[s.a[0]], v[s.a[1]]);
                break;
            case ExprRecordOp::kPow:
                r = std::pow(v[s.a[0]], v[s.a[1]]);
                break;
            case ExprRecordOp::kNegate:
                r = -v[s.a[0]];
                break;
            case ExprRecordOp::kAbs:
                r = std::fabs(v[s.a[0]]);
                break;
            case ExprRecordOp::kMin:
                r = ExprMinStep(v[s.a[0]], v[s.a[1]]);
                break;
            case ExprRecordOp::kMax:
                r = ExprMaxStep(v[s.a[0]], v[s.a[1]]);
                break;
            case ExprRecordOp::kLt:
                r = v[s.a[0]] < v[s.a[1]] ? 1.0 : 0.0;
                break;
            case ExprRecordOp::kGt:
                r = v[s.a[0]] > v[s.a[1]] ? 1.0 : 0.0;
                break;
            case ExprRecordOp::kLe:
                r = v[s.a[0]] <= v[s.a[1]] ? 1.0 : 0.0;
                break;
            case ExprRecordOp::kGe:
                r = v[s.a[0]] >= v[s.a[1]] ? 1.0 : 0.0;
                break;
            case ExprRecordOp::kEq:
                r = v[s.a[0]] == v[s.a[1]] ? 1.0 : 0.0;
                break;
            case ExprRecordOp::kNe:
                r = v[s.a[0]] == v[s.a[1]] ? 0.0 : 1.0;
                break;
            case ExprRecordOp::kTruth:
                r = v[s.a[0]] != 0.0 ? 1.0 : 0.0;
                break;
            case ExprRecordOp::kNot:
                r = v[s.a[0]] != 0.0 ? 0.0 : 1.0;
                break;
            case ExprRecordOp::kReadInt:
                r = ExprReadRealAs(LVRUTL_TYPE_INT, v[s.a[0]]);
                break;
            case ExprRecordOp::kMove:
                r = v[s.a[0]];
                break;
            case ExprRecordOp::kMath:
                r = s.routine(v[s.a[0]]);
                break;
            case ExprRecordOp::kJump:
                next += s.skip;
                continue;
            case ExprRecordOp::kJumpIfTrue:
                if (v[s.a[0]] != 0.0)
                    next += s.skip;
                continue;
            case ExprRecordOp::kJumpIfFalse:
                if (v[s.a[0]] == 0.0)
                    next += s.skip;
                continue;
            case ExprRecordOp::kHandler: {
                if (errno != 0)
                    return false;
                const double x[3] = {v[s.a[0]], v[s.a[1]], v[s.a[2]]};
                if (!ExprComputeStep(*s.instruction, *scope, x, 0, &r))
                    return false;
                break;
            }
            case ExprRecordOp::kEnd:
                return true;
            case ExprRecordOp::kEndTestingErrno:
                return errno == 0;
        }
        v[s.result] = r;
        held = r;
    }
}

// With the walker's handlers: their reports held back, and any report fails the record. Out of
// line, so that the plain path keeps a small frame.
[[gnu::noinline]] bool RunHeld(const Code& code, double* values, double* out) {
    const ExprReportHold hold;
    LVRUTLExprValue* noChain = nullptr;
    const ExprEvalScope scope{code.hooks, code.ctx, &noChain, &ThreadSlot<ExprEvalDepth>()};
    errno = 0;
    if (!RunSteps(code.record.steps.data(), values, &scope) || hold.Held())
        return false;
    *out = values[code.resultSlot];
    return true;
}

// One try over the record code, the columns copied into their slots first.
bool RunFast(const Code& code, double* values, const double* record, double* out) {
    double* columns = values + code.record.firstColumn;
    for (int c = 0; c < code.columns; ++c)
        columns[c] = record[c];
    if (code.record.callsHandlers)
        return RunHeld(code, values, out);
    if (code.record.testsErrno)
        errno = 0;
    if (!RunSteps(code.record.steps.data(), values, nullptr))
        return false;
    *out = values[code.resultSlot];
    return true;
}

// The record as the walker evaluates it, with the reports, the columns' slots pointing into it.
[[gnu::noinline]] bool RunExact(const Code& code, LVRUTLExprProgramState::Registers& state,
                                void* ctx, const double* record, double* out) {
    for (int c = 0; c < code.columns; ++c)
        state.slots[code.ColumnSlot(c)] = record + c;
    return ExprRunExact(code, state, ctx, 0, out);
}

}  // namespace

void ExprTranslateRecord(Code& code) {
    const std::vector<ExprInstruction>& instructions = code.instructions;
    ExprRecordCode& record = code.record;
    // Where each instruction's step lands once the block-only ones are left out, and the end;
    // then whether a jump lands there, where the step before need not have run.
    std::vector<std::uint32_t> landing(instructions.size() + 1);
    std::vector<bool> landedOn(instructions.size() + 1, false);
    std::uint32_t steps = 0;
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        landing[i] = steps;
        steps += IsBlockOnly(instructions[i].step) ? 0u : 1u;
    }
    landing[instructions.size()] = steps;
    for (const ExprInstruction& in : instructions) {
        if (in.step == ExprStep::kJump || in.step == ExprStep::kJumpIfTrue ||
            in.step == ExprStep::kJumpIfFalse)
            landedOn[landing[in.target]] = true;
    }
    record.firstColumn = code.ColumnSlot(0);
    record.steps.reserve(steps + 1);
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        const ExprInstruction& in = instructions[i];
        if (IsBlockOnly(in.step))
            continue;
        ExprRecordStep step{};
        step.op = OpOf(in, &step);
        step.result = in.result;
        for (std::size_t k = 0; k < 3; ++k)
            step.a[k] = in.a[k];
        if (IsJump(step.op))
            step.skip = landing[in.target] - landing[i] - 1;
        if (step.op == ExprRecordOp::kHandler)
            step.instruction = &in;
        if (!record.steps.empty() && !landedOn[landing[i]] && !IsJump(record.steps.back().op) &&
            record.steps.back().result == step.a[0])
            step.op = HeldForm(step.op);
        record.testsErrno = record.testsErrno || step.op == ExprRecordOp::kMath ||
                            step.op == ExprRecordOp::kPow || step.op == ExprRecordOp::kMod;
        record.callsHandlers = record.callsHandlers || step.op == ExprRecordOp::kHandler;
        record.steps.push_back(step);
    }
    ExprRecordStep end{};
    end.op = record.testsErrno ? ExprRecordOp::kEndTestingErrno : ExprRecordOp::kEnd;
    record.steps.push_back(end);
}

bool ExprRunRecord(const Code& code, LVRUTLExprProgramState::Registers& state, void* ctx,
                   const double* record, double* out) {
    if (ExprFastPathsAllowed(code) && RunFast(code, state.record.data(), record, out))
        return true;
    return RunExact(code, state, ctx, record, out);
}

}  // namespace lvrutl::internal
