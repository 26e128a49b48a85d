// The record executor of compiled programs: one record in the walker's order over a record code
// of its own, translated once from the instructions when compiling. Each step is one switch case
// on slot indices; the plain IEEE operations, the relations and the jumps run in line, the
// mathematics-library routines are called directly with errno tested once at the end, and what
// is left calls the walker's handler with the reports held back. It is the fast try only:
// whenever a step fails or might have, the record answers false and the caller redoes it with the
// exact executor, which decides what fails and reports it.
#include "LVRUTLCommon/expression/internal/ExprProgramCode.h"

#include "LVRUTLCommon/platform/internal/ThreadSlot.h"

#include <cassert>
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
// the end step: false as soon as a step cannot be finished here. errno is clear when they start;
// a handler may clear it, so a routine's failure is looked for before each.
bool RunSteps(const ExprRecordStep* first, double* v, const ExprEvalScope* scope) {
    const ExprRecordStep* next = first;
    for (;;) {
        const ExprRecordStep& s = *next++;
        double& result = v[s.result];
        switch (s.op) {
            case ExprRecordOp::kAdd:
                result = v[s.a[0]] + v[s.a[1]];
                break;
            case ExprRecordOp::kSub:
                result = v[s.a[0]] - v[s.a[1]];
                break;
            case ExprRecordOp::kMul:
                result = v[s.a[0]] * v[s.a[1]];
                break;
            case ExprRecordOp::kDiv:
                if (v[s.a[1]] == 0.0)
                    return false;
                result = v[s.a[0]] / v[s.a[1]];
                break;
            case ExprRecordOp::kMod:
                if (v[s.a[1]] == 0.0)
                    return false;
                result = std::fmod(v[s.a[0]], v[s.a[1]]);
                break;
            case ExprRecordOp::kPow:
                result = std::pow(v[s.a[0]], v[s.a[1]]);
                break;
            case ExprRecordOp::kNegate:
                result = -v[s.a[0]];
                break;
            case ExprRecordOp::kAbs:
                result = std::fabs(v[s.a[0]]);
                break;
            case ExprRecordOp::kMin:
                result = ExprMinStep(v[s.a[0]], v[s.a[1]]);
                break;
            case ExprRecordOp::kMax:
                result = ExprMaxStep(v[s.a[0]], v[s.a[1]]);
                break;
            case ExprRecordOp::kLt:
                result = v[s.a[0]] < v[s.a[1]] ? 1.0 : 0.0;
                break;
            case ExprRecordOp::kGt:
                result = v[s.a[0]] > v[s.a[1]] ? 1.0 : 0.0;
                break;
            case ExprRecordOp::kLe:
                result = v[s.a[0]] <= v[s.a[1]] ? 1.0 : 0.0;
                break;
            case ExprRecordOp::kGe:
                result = v[s.a[0]] >= v[s.a[1]] ? 1.0 : 0.0;
                break;
            case ExprRecordOp::kEq:
                result = v[s.a[0]] == v[s.a[1]] ? 1.0 : 0.0;
                break;
            case ExprRecordOp::kNe:
                result = v[s.a[0]] == v[s.a[1]] ? 0.0 : 1.0;
                break;
            case ExprRecordOp::kTruth:
                result = v[s.a[0]] != 0.0 ? 1.0 : 0.0;
                break;
            case ExprRecordOp::kNot:
                result = v[s.a[0]] != 0.0 ? 0.0 : 1.0;
                break;
            case ExprRecordOp::kReadInt:
                result = ExprReadRealAs(LVRUTL_TYPE_INT, v[s.a[0]]);
                break;
            case ExprRecordOp::kMove:
                result = v[s.a[0]];
                break;
            case ExprRecordOp::kMath:
                result = s.routine(v[s.a[0]]);
                break;
            case ExprRecordOp::kJump:
                next += s.skip;
                break;
            case ExprRecordOp::kJumpIfTrue:
                if (v[s.a[0]] != 0.0)
                    next += s.skip;
                break;
            case ExprRecordOp::kJumpIfFalse:
                if (v[s.a[0]] == 0.0)
                    next += s.skip;
                break;
            case ExprRecordOp::kHandler: {
                if (errno != 0)
                    return false;
                const double x[3] = {v[s.a[0]], v[s.a[1]], v[s.a[2]]};
                if (!ExprComputeStep(*s.instruction, *scope, x, 0, &result))
                    return false;
                break;
            }
            case ExprRecordOp::kEnd:
                return true;
            case ExprRecordOp::kEndTestingErrno:
                return errno == 0;
        }
    }
}

// With the walker's handlers: their reports held back, and any report fails the record.
bool RunHeld(const Code& code, double* values) {
    const ExprReportHold hold;
    LVRUTLExprValue* noChain = nullptr;
    const ExprEvalScope scope{code.hooks, code.ctx, &noChain, &ThreadSlot<ExprEvalDepth>()};
    errno = 0;
    return RunSteps(code.record.steps.data(), values, &scope) && !hold.Held();
}

}  // namespace

void ExprTranslateRecord(Code& code) {
    const std::vector<ExprInstruction>& instructions = code.instructions;
    ExprRecordCode& record = code.record;
    // Where each instruction's step lands once the block-only ones are left out, and the end.
    std::vector<std::uint32_t> landing(instructions.size() + 1);
    std::uint32_t steps = 0;
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        landing[i] = steps;
        steps += IsBlockOnly(instructions[i].step) ? 0u : 1u;
    }
    landing[instructions.size()] = steps;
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
        record.testsErrno = record.testsErrno || step.op == ExprRecordOp::kMath ||
                            step.op == ExprRecordOp::kPow || step.op == ExprRecordOp::kMod;
        record.callsHandlers = record.callsHandlers || step.op == ExprRecordOp::kHandler;
        record.steps.push_back(step);
    }
    ExprRecordStep end{};
    end.op = record.testsErrno ? ExprRecordOp::kEndTestingErrno : ExprRecordOp::kEnd;
    record.steps.push_back(end);
}

bool ExprRunRecord(const Code& code, double* values, const double* record, double* out) {
    assert(!code.callsWalker && "a program that calls the walker runs exactly");
    double* columns = values + code.record.firstColumn;
    for (int c = 0; c < code.columns; ++c)
        columns[c] = record[c];
    bool ran = false;
    if (code.record.callsHandlers) {
        ran = RunHeld(code, values);
    } else {
        if (code.record.testsErrno)
            errno = 0;
        ran = RunSteps(code.record.steps.data(), values, nullptr);
    }
    if (!ran)
        return false;
    *out = values[code.resultSlot];
    return true;
}

}  // namespace lvrutl::internal
