// The record executor of compiled programs: one record in the walker's order over a record code
// of its own, translated once from the instructions when compiling. Each step is one switch case
// on slot indices; the plain IEEE operations, the relations and the jumps run in line, the
// mathematics-library routines are called directly with errno tested once at the end, and what
// is left calls the walker's handler with the reports held back. It is the fast try only:
// whenever a step fails or might have, the record is redone with the exact executor, which
// decides what fails and reports it.
#include "LVRUTLCommon/expression/internal/ExprProgramCode.h"

#include "LVRUTLCommon/platform/internal/ThreadSlot.h"

#include <cassert>
#include <cerrno>
#include <cmath>

namespace lvrutl::internal {
namespace {

using Code = LVRUTLExprProgram::Code;

// select, and, or compute nothing on one record: the branch taken already wrote the slot.
bool IsBlockOnly(ExprStep step) {
    return step == ExprStep::kSelect || step == ExprStep::kAnd || step == ExprStep::kOr;
}

// A relation that also steers: its value into its slot, as the relation alone writes it, and
// on past the skipped steps when it does not hold.
template <ExprStep jump>
[[gnu::always_inline]] inline void RelationJump(const ExprRecordStep& s, double* v,
                                                const ExprRecordStep** next) {
    constexpr ExprStep kRelation = ExprRelationStepOf(jump);
    const double holds = ExprApply<kRelation>(v[s.a[0]], v[s.a[1]]);
    v[s.result] = holds;
    if (holds == 0.0)
        *next += s.skip;
}

// Every step from first on, in line but a handler's (only with kHandlers, and then with a
// scope), until the end step: false as soon as a step cannot be finished here. errno is clear
// when they start; a handler may clear it, so a routine's failure is looked for before each.
template <bool kHandlers>
[[gnu::always_inline]] inline bool RunSteps(const ExprRecordStep* first, double* v,
                                            const ExprEvalScope* scope, double* out) {
    const ExprRecordStep* next = first;
    for (;;) {
        const ExprRecordStep& s = *next++;
        const double x = v[s.a[0]];
        double r = 0.0;
        switch (s.step) {
            case ExprStep::kAdd:
                r = ExprApply<ExprStep::kAdd>(x, v[s.a[1]]);
                break;
            case ExprStep::kSub:
                r = ExprApply<ExprStep::kSub>(x, v[s.a[1]]);
                break;
            case ExprStep::kMul:
                r = ExprApply<ExprStep::kMul>(x, v[s.a[1]]);
                break;
            case ExprStep::kDiv:
                if (ExprIsZeroDivisor(v[s.a[1]]))
                    return false;
                r = ExprQuotient(x, v[s.a[1]]);
                break;
            case ExprStep::kMin:
                r = ExprApply<ExprStep::kMin>(x, v[s.a[1]]);
                break;
            case ExprStep::kMax:
                r = ExprApply<ExprStep::kMax>(x, v[s.a[1]]);
                break;
            case ExprStep::kMod:
                if (ExprIsZeroDivisor(v[s.a[1]]))
                    return false;
                r = ExprRemainder(x, v[s.a[1]]);
                break;
            case ExprStep::kPow:
                r = ExprPower(x, v[s.a[1]]);
                break;
            case ExprStep::kNegate:
                r = ExprNegation(x);
                break;
            case ExprStep::kAbs:
                r = ExprMagnitude(x);
                break;
            case ExprStep::kLt:
                r = ExprApply<ExprStep::kLt>(x, v[s.a[1]]);
                break;
            case ExprStep::kGt:
                r = ExprApply<ExprStep::kGt>(x, v[s.a[1]]);
                break;
            case ExprStep::kLe:
                r = ExprApply<ExprStep::kLe>(x, v[s.a[1]]);
                break;
            case ExprStep::kGe:
                r = ExprApply<ExprStep::kGe>(x, v[s.a[1]]);
                break;
            case ExprStep::kEq:
                r = ExprApply<ExprStep::kEq>(x, v[s.a[1]]);
                break;
            case ExprStep::kNe:
                r = ExprApply<ExprStep::kNe>(x, v[s.a[1]]);
                break;
            case ExprStep::kTruth:
                r = ExprRealOfTruth(ExprTruth(x));
                break;
            case ExprStep::kNot:
                r = ExprRealOfTruth(!ExprTruth(x));
                break;
            case ExprStep::kReadInt:
                r = ExprReadRealAs(LVRUTL_TYPE_INT, x);
                break;
            case ExprStep::kMove:
                r = x;
                break;
            case ExprStep::kSqrt:
            case ExprStep::kMath:
                r = s.routine(x);
                break;
            case ExprStep::kJump:
                next += s.skip;
                continue;
            case ExprStep::kJumpIfTrue:
                if (ExprTruth(x))
                    next += s.skip;
                continue;
            case ExprStep::kJumpIfFalse:
                if (!ExprTruth(x))
                    next += s.skip;
                continue;
            case ExprStep::kJumpUnlessLt:
                RelationJump<ExprStep::kJumpUnlessLt>(s, v, &next);
                continue;
            case ExprStep::kJumpUnlessGt:
                RelationJump<ExprStep::kJumpUnlessGt>(s, v, &next);
                continue;
            case ExprStep::kJumpUnlessLe:
                RelationJump<ExprStep::kJumpUnlessLe>(s, v, &next);
                continue;
            case ExprStep::kJumpUnlessGe:
                RelationJump<ExprStep::kJumpUnlessGe>(s, v, &next);
                continue;
            case ExprStep::kJumpUnlessEq:
                RelationJump<ExprStep::kJumpUnlessEq>(s, v, &next);
                continue;
            case ExprStep::kJumpUnlessNe:
                RelationJump<ExprStep::kJumpUnlessNe>(s, v, &next);
                continue;
            case ExprStep::kReal:
            case ExprStep::kValue: {
                if (!kHandlers || errno != 0)
                    return false;
                const double operands[3] = {x, v[s.a[1]], v[s.a[2]]};
                double computed = 0.0;
                if (!ExprComputeStep(*s.instruction, *scope, operands, 0, &computed))
                    return false;
                r = computed;
                break;
            }
            case ExprStep::kEnd:
                *out = x;
                return true;
            case ExprStep::kEndTestingErrno:
                if (errno != 0)
                    return false;
                *out = x;
                return true;
            default:
                // The translation writes no other step (the block's are left out, and a program
                // that walks has no record code), which lets the switch go without a range test.
                assert(false && "a step of another executor reached the record code");
                __builtin_unreachable();
        }
        v[s.result] = r;
    }
}

// run(scope) with the walker's handlers given scope, their reports held back, and errno clear
// at the start: false when it fails or anything was reported. Out of line, so that the plain
// paths keep a small frame.
template <typename Run>
[[gnu::noinline]] bool WithReportsHeld(const Code& code, const Run& run) {
    const ExprReportHold hold;
    LVRUTLExprValue* noChain = nullptr;
    const ExprEvalScope scope{code.hooks, code.ctx, &noChain, &ThreadSlot<ExprEvalDepth>()};
    errno = 0;
    return run(&scope) && !hold.Held();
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
    if (!code.record.callsHandlers) {
        if (code.record.testsErrno)
            errno = 0;
        return RunSteps<false>(code.record.steps.data(), values, nullptr, out);
    }
    double value = 0.0;
    if (!WithReportsHeld(code, [&](const ExprEvalScope* scope) {
            return RunSteps<true>(code.record.steps.data(), values, scope, &value);
        }))
        return false;
    *out = value;
    return true;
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
// where two shapes of one record's path shrink when nothing jumps between their two steps. A
// move of the value the step before computed becomes that step writing the move's slot, and a
// jump-if-false on the relation the step before computed becomes one step that tests and jumps.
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
        end.step = record_.testsErrno ? ExprStep::kEndTestingErrno : ExprStep::kEnd;
        end.a[0] = code_.resultSlot;
        record_.steps.push_back(end);
        if (landings_.empty())
            return;
        // The jumps, which go forward, now know where they land; one that always lands on the
        // end step is that step.
        const std::uint32_t endStep = Steps() - 1;
        landings_.back().landing = endStep;
        for (std::uint32_t k = 0; k < Steps(); ++k) {
            ExprRecordStep& step = record_.steps[k];
            if (!ExprIsJump(step.step) && !ExprIsRelationJump(step.step))
                continue;
            step.skip = landings_[step.skip].landing - k - 1;
            if (step.step == ExprStep::kJump && k + 1 + step.skip == endStep)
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
            if (!ExprIsJump(in.step))
                continue;
            if (landings_.empty())
                landings_.assign(instructions.size() + 1, Landing{0, false});
            landings_[in.target].targeted = true;
        }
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
        step.step = in.step;
        step.result = in.result;
        for (std::size_t k = 0; k < 3; ++k)
            step.a[k] = in.a[k];
        step.skip = in.target;  // an instruction until Run's last pass
        step.routine = in.routine;
        if (in.step == ExprStep::kReal || in.step == ExprStep::kValue)
            step.instruction = &in;
        ExprRecordStep* before = FollowedStep();
        if (before != nullptr && before->result == step.a[0]) {
            if (step.step == ExprStep::kMove) {
                before->result = step.result;
                return;
            }
            if (step.step == ExprStep::kJumpIfFalse && ExprIsRelationStep(before->step)) {
                before->step = ExprRelationJumpOf(before->step);
                before->skip = step.skip;
                return;
            }
        }
        record_.testsErrno = record_.testsErrno || step.step == ExprStep::kSqrt ||
                             step.step == ExprStep::kMath || step.step == ExprStep::kPow ||
                             step.step == ExprStep::kMod;
        record_.callsHandlers = record_.callsHandlers || step.instruction != nullptr;
        record_.steps.push_back(step);
        landedOn_ = false;
    }

    // The step before, when it computes a value and always runs right before the next one (no
    // jump lands between them); otherwise null.
    ExprRecordStep* FollowedStep() {
        if (record_.steps.empty() || landedOn_)
            return nullptr;
        ExprRecordStep& before = record_.steps.back();
        if (ExprIsJump(before.step) || ExprIsRelationJump(before.step))
            return nullptr;
        return &before;
    }

    Code& code_;
    ExprRecordCode& record_;
    std::vector<Landing> landings_;  // empty when the program has no jump
    bool landedOn_ = false;          // a jump lands on the next step
};

// The machine code of a watched record code (ExprNativeWatched), then the exact executor where
// it could not finish: errno cleared and tested around the code, as the record code tests it,
// and the handlers' reports held back where it calls them; the result written only when the
// record is done. Out of line, so that the plain code's callers keep a small frame.
[[gnu::noinline]] bool RunNativeWatched(const Code& code, LVRUTLExprProgramState::Registers& state,
                                        void* ctx, const double* record, double* out) {
    double value = 0.0;
    const auto run = [&](const ExprEvalScope* scope) {
        return code.native(record, &value, scope, &code, &state, ctx) &&
               !(code.record.testsErrno && errno != 0);
    };
    bool done = false;
    if (code.record.callsHandlers) {
        done = WithReportsHeld(code, run);
    } else {
        errno = 0;
        done = run(nullptr);
    }
    if (!done)
        return RunExact(code, state, ctx, record, out);
    *out = value;
    return true;
}

// The record executor's try, then the exact executor's where it could not finish. Out of
// line, so that the machine code's callers keep a small frame.
[[gnu::noinline]] bool RunRecordCode(const Code& code, LVRUTLExprProgramState::Registers& state,
                                     void* ctx, const double* record, double* out) {
    return RunFast(code, state.record.data(), record, out) ||
           RunExact(code, state, ctx, record, out);
}

}  // namespace

void ExprTranslateRecord(Code& code) {
    RecordTranslator(code).Run();
}

bool ExprRedoExactly(const double* record, double* out, const ExprEvalScope* /*scope*/,
                     const Code* code, LVRUTLExprProgramState::Registers* registers, void* ctx) {
    return RunExact(*code, *registers, ctx, record, out);
}

}  // namespace lvrutl::internal

// Here rather than with the other evaluations, so that the fast tries run in this one call.
bool LVRUTLExprProgram::EvalRecord(LVRUTLExprProgramState& state, const double* record,
                                   double* out) const {
    namespace in = lvrutl::internal;
    const Code& code = *code_;
    LVRUTLExprProgramState::Registers& registers = *state.registers_;
    // Only a program that calls no walker has machine code; a plain one finishes every record
    // itself, the exact executor's way where it must.
    if (code.native != nullptr && in::ExprDepthAllowsFastPaths(code)) {
        if (in::ExprNativeWatched(code.record))
            return in::RunNativeWatched(code, registers, state.ctx_, record, out);
        return code.native(record, out, nullptr, &code, &registers, state.ctx_);
    }
    if (!in::ExprFastPathsAllowed(code))
        return in::RunExact(code, registers, state.ctx_, record, out);
    return in::RunRecordCode(code, registers, state.ctx_, record, out);
}
