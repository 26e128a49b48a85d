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

// Each relation's code, its step, and the step that tests it and jumps when it does not hold.
struct RelationForms {
    LVRUTL_EXPR_OP op;
    ExprRecordOp relation;
    ExprRecordOp jumpUnless;
};

constexpr RelationForms kRelationForms[] = {
    {LVRUTL_OP_LT, ExprRecordOp::kLt, ExprRecordOp::kJumpUnlessLt},
    {LVRUTL_OP_GT, ExprRecordOp::kGt, ExprRecordOp::kJumpUnlessGt},
    {LVRUTL_OP_LE, ExprRecordOp::kLe, ExprRecordOp::kJumpUnlessLe},
    {LVRUTL_OP_GE, ExprRecordOp::kGe, ExprRecordOp::kJumpUnlessGe},
    {LVRUTL_OP_EQ, ExprRecordOp::kEq, ExprRecordOp::kJumpUnlessEq},
    {LVRUTL_OP_NE, ExprRecordOp::kNe, ExprRecordOp::kJumpUnlessNe},
};

// The four operations whose first or second operand may be the value of the step before.
struct HeldForms {
    ExprRecordOp plain;
    ExprRecordOp heldFirst;
    ExprRecordOp heldSecond;
};

constexpr HeldForms kHeldForms[] = {
    {ExprRecordOp::kAdd, ExprRecordOp::kHeldAdd, ExprRecordOp::kAddHeld},
    {ExprRecordOp::kSub, ExprRecordOp::kHeldSub, ExprRecordOp::kSubHeld},
    {ExprRecordOp::kMul, ExprRecordOp::kHeldMul, ExprRecordOp::kMulHeld},
    {ExprRecordOp::kDiv, ExprRecordOp::kHeldDiv, ExprRecordOp::kDivHeld},
};

ExprRecordOp RelationOp(LVRUTL_EXPR_OP op) {
    for (const RelationForms& forms : kRelationForms) {
        if (forms.op == op)
            return forms.relation;
    }
    return ExprRecordOp::kHandler;
}

// The step that tests relation op and jumps when it does not hold; op itself for any other.
ExprRecordOp RelationJumpOf(ExprRecordOp op) {
    for (const RelationForms& forms : kRelationForms) {
        if (forms.relation == op)
            return forms.jumpUnless;
    }
    return op;
}

// The form of op that reads its first (second) operand from the step before; op itself when it
// has none.
ExprRecordOp HeldForm(ExprRecordOp op, bool first) {
    for (const HeldForms& forms : kHeldForms) {
        if (forms.plain == op)
            return first ? forms.heldFirst : forms.heldSecond;
    }
    return op;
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
    return in.op == LVRUTL_OP_NOT ? ExprRecordOp::kNot : RelationOp(in.op);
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

bool IsRelationJump(ExprRecordOp op) {
    return op >= ExprRecordOp::kJumpUnlessLt && op <= ExprRecordOp::kJumpUnlessNe;
}

bool IsJump(ExprRecordOp op) {
    return op == ExprRecordOp::kJump || op == ExprRecordOp::kJumpIfTrue ||
           op == ExprRecordOp::kJumpIfFalse;
}

// select, and, or compute nothing on one record: the branch taken already wrote the slot.
bool IsBlockOnly(ExprStep step) {
    return step == ExprStep::kSelect || step == ExprStep::kAnd || step == ExprStep::kOr;
}

// A relation that also steers: its value into its slot, as the relation alone writes it, and
// on past the skipped steps when it does not hold.
inline void RelationJump(const ExprRecordStep& s, double* v, bool holds,
                         const ExprRecordStep** next) {
    v[s.result] = holds ? 1.0 : 0.0;
    if (!holds)
        *next += s.skip;
}

// Every step from first on, in line but a handler's (only with kHandlers, and then with a
// scope), until the end step: false as soon as a step cannot be finished here. The value a step
// computes is kept at hand for the next, which the accumulating forms read instead of its slot.
// errno is clear when they start; a handler may clear it, so a routine's failure is looked for
// before each.
template <bool kHandlers>
[[gnu::always_inline]] inline bool RunSteps(const ExprRecordStep* first, double* v,
                                            const ExprEvalScope* scope, double* out) {
    const ExprRecordStep* next = first;
    double held = 0.0;
    for (;;) {
        const ExprRecordStep& s = *next++;
        double r = 0.0;
        switch (s.op) {
            case ExprRecordOp::kAdd:
                r = v[s.a[0]] + v[s.a[1]];
                break;
            case ExprRecordOp::kHeldAdd:
                r = held + v[s.a[1]];
                break;
            case ExprRecordOp::kAddHeld:
                r = v[s.a[0]] + held;
                break;
            case ExprRecordOp::kSub:
                r = v[s.a[0]] - v[s.a[1]];
                break;
            case ExprRecordOp::kHeldSub:
                r = held - v[s.a[1]];
                break;
            case ExprRecordOp::kSubHeld:
                r = v[s.a[0]] - held;
                break;
            case ExprRecordOp::kMul:
                r = v[s.a[0]] * v[s.a[1]];
                break;
            case ExprRecordOp::kHeldMul:
                r = held * v[s.a[1]];
                break;
            case ExprRecordOp::kMulHeld:
                r = v[s.a[0]] * held;
                break;
            case ExprRecordOp::kDiv:
                if (v[s.a[1]] == 0.0)
                    return false;
                r = v[s.a[0]] / v[s.a[1]];
                break;
            case ExprRecordOp::kHeldDiv:
                if (v[s.a[1]] == 0.0)
                    return false;
                r = held / v[s.a[1]];
                break;
            case ExprRecordOp::kDivHeld:
                if (held == 0.0)
                    return false;
                r = v[s.a[0]] / held;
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
            case ExprRecordOp::kJumpUnlessLt:
                RelationJump(s, v, v[s.a[0]] < v[s.a[1]], &next);
                continue;
            case ExprRecordOp::kJumpUnlessGt:
                RelationJump(s, v, v[s.a[0]] > v[s.a[1]], &next);
                continue;
            case ExprRecordOp::kJumpUnlessLe:
                RelationJump(s, v, v[s.a[0]] <= v[s.a[1]], &next);
                continue;
            case ExprRecordOp::kJumpUnlessGe:
                RelationJump(s, v, v[s.a[0]] >= v[s.a[1]], &next);
                continue;
            case ExprRecordOp::kJumpUnlessEq:
                RelationJump(s, v, v[s.a[0]] == v[s.a[1]], &next);
                continue;
            case ExprRecordOp::kJumpUnlessNe:
                RelationJump(s, v, v[s.a[0]] != v[s.a[1]], &next);
                continue;
            case ExprRecordOp::kHandler: {
                if (!kHandlers || errno != 0)
                    return false;
                const double x[3] = {v[s.a[0]], v[s.a[1]], v[s.a[2]]};
                double computed = 0.0;
                if (!ExprComputeStep(*s.instruction, *scope, x, 0, &computed))
                    return false;
                r = computed;
                break;
            }
            case ExprRecordOp::kEnd:
                *out = v[s.a[0]];
                return true;
            case ExprRecordOp::kEndHeld:
                *out = held;
                return true;
            case ExprRecordOp::kEndTestingErrno:
                if (errno != 0)
                    return false;
                *out = v[s.a[0]];
                return true;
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
    double value = 0.0;
    if (!RunSteps<true>(code.record.steps.data(), values, &scope, &value) || hold.Held())
        return false;
    *out = value;
    return true;
}

// The columns into their slots: the first three, which most programs read at most, one by one,
// as a loop over so few costs more than the copying.
inline void CopyColumns(int count, const double* record, double* columns) {
    switch (count) {
        case 3:
            columns[2] = record[2];
            [[fallthrough]];
        case 2:
            columns[1] = record[1];
            [[fallthrough]];
        case 1:
            columns[0] = record[0];
            [[fallthrough]];
        case 0:
            return;
        default:
            break;
    }
    for (int c = 0; c < count; ++c)
        columns[c] = record[c];
}

// One try over the record code, the columns copied into their slots first.
inline bool RunFast(const Code& code, double* values, const double* record, double* out) {
    CopyColumns(code.columns, record, values + code.record.firstColumn);
    if (code.record.callsHandlers)
        return RunHeld(code, values, out);
    if (code.record.testsErrno)
        errno = 0;
    return RunSteps<false>(code.record.steps.data(), values, nullptr, out);
}

// The record as the walker evaluates it, with the reports, the columns' slots pointing into it.
[[gnu::noinline]] bool RunExact(const Code& code, LVRUTLExprProgramState::Registers& state,
                                void* ctx, const double* record, double* out) {
    for (int c = 0; c < code.columns; ++c)
        state.slots[code.ColumnSlot(c)] = record + c;
    return ExprRunExact(code, state, ctx, 0, out);
}

// The translation, in one pass over the instructions once the jumps' targets are marked, and one
// over the steps that tells each jump how far it goes: a step for each but the block-only ones,
// where three shapes of one record's path shrink when nothing jumps between their two steps. A
// move of the value the step before computed becomes that step writing the move's slot; a
// jump-if-false on the relation the step before computed becomes one step that tests and jumps;
// and add ... div read the value the step before computed from a register.
class RecordTranslator {
public:
    explicit RecordTranslator(Code& code) : code_(code), record_(code.record) {}

    void Run() {
        const std::vector<ExprInstruction>& instructions = code_.instructions;
        MarkTargets();
        record_.firstColumn = code_.ColumnSlot(0);
        record_.steps.reserve(instructions.size() + 1);
        for (std::size_t i = 0; i < instructions.size(); ++i)
            Translate(i);
        ExprRecordStep end{};
        end.op = record_.testsErrno ? ExprRecordOp::kEndTestingErrno : ExprRecordOp::kEnd;
        end.a[0] = code_.resultSlot;
        const ExprRecordOp last = LastOp(end.op);
        record_.steps.push_back(end);
        record_.steps.back().op = last;
        if (landings_.empty())
            return;
        // The jumps, which go forward, now know where they land; one that always lands on the
        // end step is that step.
        const std::uint32_t endStep = Steps() - 1;
        landings_.back().landing = endStep;
        for (std::uint32_t k = 0; k < Steps(); ++k) {
            ExprRecordStep& step = record_.steps[k];
            if (!IsJump(step.op) && !IsRelationJump(step.op))
                continue;
            step.skip = landings_[step.skip].landing - k - 1;
            if (step.op == ExprRecordOp::kJump && k + 1 + step.skip == endStep)
                step = end;
        }
    }

private:
    // Per instruction, and the end: its step, and whether a jump goes to it.
    struct Landing {
        std::uint32_t landing;
        bool targeted;
    };

    // Only a program with jumps needs them marked: one without has no step that a jump lands on.
    void MarkTargets() {
        const std::vector<ExprInstruction>& instructions = code_.instructions;
        for (const ExprInstruction& in : instructions) {
            if (!IsInstructionJump(in.step))
                continue;
            if (landings_.empty())
                landings_.assign(instructions.size() + 1, Landing{0, false});
            landings_[in.target].targeted = true;
        }
    }

    static bool IsInstructionJump(ExprStep step) {
        return step == ExprStep::kJump || step == ExprStep::kJumpIfTrue ||
               step == ExprStep::kJumpIfFalse;
    }

    std::uint32_t Steps() const { return static_cast<std::uint32_t>(record_.steps.size()); }

    void Translate(std::size_t i) {
        const ExprInstruction& in = code_.instructions[i];
        if (!landings_.empty()) {
            landings_[i].landing = Steps();
            landedOn_ = landedOn_ || landings_[i].targeted;
        }
        if (IsBlockOnly(in.step))
            return;
        ExprRecordStep step{};
        step.op = OpOf(in, &step);
        step.result = in.result;
        for (std::size_t k = 0; k < 3; ++k)
            step.a[k] = in.a[k];
        step.skip = in.target;  // an instruction until Run's last pass
        if (step.op == ExprRecordOp::kHandler)
            step.instruction = &in;
        ExprRecordStep* before = FollowedStep();
        const bool first = before != nullptr && before->result == step.a[0];
        if (first && step.op == ExprRecordOp::kMove) {
            before->result = step.result;
            return;
        }
        if (first && step.op == ExprRecordOp::kJumpIfFalse &&
            RelationJumpOf(before->op) != before->op) {
            before->op = RelationJumpOf(before->op);
            before->skip = step.skip;
            return;
        }
        if (first || (before != nullptr && before->result == step.a[1]))
            step.op = HeldForm(step.op, first);
        record_.testsErrno = record_.testsErrno || step.op == ExprRecordOp::kMath ||
                             step.op == ExprRecordOp::kPow || step.op == ExprRecordOp::kMod;
        record_.callsHandlers = record_.callsHandlers || step.op == ExprRecordOp::kHandler;
        record_.steps.push_back(step);
        landedOn_ = false;
    }

    // The last step's: end, or the end that answers the value the step before computed when
    // that is the result and no jump lands on the end.
    ExprRecordOp LastOp(ExprRecordOp end) {
        const bool landed = !landings_.empty() && landings_.back().targeted;
        const ExprRecordStep* before = FollowedStep();
        if (end != ExprRecordOp::kEnd || landed || before == nullptr ||
            before->result != code_.resultSlot)
            return end;
        return ExprRecordOp::kEndHeld;
    }

    // The step before, when it computes a value and always runs right before the next one (no
    // jump lands between them); otherwise null.
    ExprRecordStep* FollowedStep() {
        if (record_.steps.empty() || landedOn_)
            return nullptr;
        ExprRecordStep& before = record_.steps.back();
        if (IsJump(before.op) || IsRelationJump(before.op))
            return nullptr;
        return &before;
    }

    Code& code_;
    ExprRecordCode& record_;
    std::vector<Landing> landings_;  // empty when the program has no jump
    bool landedOn_ = false;          // a jump lands on the next step
};

}  // namespace

void ExprTranslateRecord(Code& code) {
    RecordTranslator(code).Run();
}

}  // namespace lvrutl::internal

// Here rather than with the other evaluations, so that the fast try runs in this one call.
bool LVRUTLExprProgram::EvalRecord(LVRUTLExprProgramState& state, const double* record,
                                   double* out) const {
    namespace in = lvrutl::internal;
    const Code& code = *code_;
    LVRUTLExprProgramState::Registers& registers = *state.registers_;
    if (in::ExprFastPathsAllowed(code) && in::RunFast(code, registers.record.data(), record, out))
        return true;
    return in::RunExact(code, registers, state.ctx_, record, out);
}
