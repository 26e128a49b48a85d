// The block executor's own list of steps, planned once a program is compiled: every instruction
// that runs over a block (the jumps and moves only steer one record), with two kinds of pairs
// fused into one loop, so that their intermediate value never goes through a register's block:
// two arithmetic steps where the second reads the first's result and nothing else does, three
// where the third joins the results of the two before it, and a conditional's select with the
// relation that decides it. The instructions themselves stay as
// they are for the record and exact executors.
#include "LVRUTLCommon/expression/internal/ExprProgramCode.h"

#include <optional>

namespace lvrutl::internal {
namespace {

using Code = LVRUTLExprProgram::Code;

constexpr std::int64_t kNever = -1;

bool RunsInBlocks(ExprStep step) {
    switch (step) {
        case ExprStep::kJumpIfTrue:
        case ExprStep::kJumpIfFalse:
        case ExprStep::kJump:
        case ExprStep::kMove:
            return false;
        default:
            return true;
    }
}

// The arithmetic of a two-operand step that a fused loop can compute in line.
std::optional<ExprStep> ArithmeticOf(const ExprInstruction& in) {
    if (in.operands != 2 || !ExprIsFusedArithmetic(in.step))
        return std::nullopt;
    return in.step;
}

bool IsRelation(const ExprInstruction& in) {
    return in.operands == 2 && ExprIsRelationStep(in.step);
}

// Planned in place, with one entry per instruction that runs over blocks and one per register
// (compiling must stay cheaper than parsing, so the plan allocates little).
class Planner {
public:
    explicit Planner(const Code& code) : code_(code), registers_(code.registers) {
        entries_.reserve(code.instructions.size());
        for (std::size_t i = 0; i < code.instructions.size(); ++i) {
            if (RunsInBlocks(code.instructions[i].step))
                entries_.push_back(Entry{static_cast<std::uint32_t>(i), 0, true,
                                         ArithmeticOf(code.instructions[i])});
        }
        FindLastReads();
    }

    void Run(std::vector<ExprBlockStep>* planned) {
        std::vector<ExprBlockStep>& steps = *planned;
        steps.assign(entries_.size(), ExprBlockStep{});
        for (std::size_t p = 0; p < entries_.size(); ++p) {
            const ExprInstruction& in = At(p);
            steps[p] = Single(p);
            if (p > 1 && IsSingle(steps, p - 2) && IsSingle(steps, p - 1) &&
                FuseBothSides(p, &steps[p])) {
                entries_[p - 2].kept = false;
                entries_[p - 1].kept = false;
            } else if (p > 0 && IsSingle(steps, p - 1) && FuseTwoSteps(p, &steps[p])) {
                entries_[p - 1].kept = false;
            } else if (in.step == ExprStep::kSelect && IsRegister(in.a[0])) {
                const Use& condition = registers_[in.a[0]];
                const std::int64_t q = condition.writer;
                if (q != kNever && entries_[static_cast<std::size_t>(q)].kept &&
                    condition.reader < q && FuseChoice(static_cast<std::size_t>(q), p, &steps[p]))
                    entries_[static_cast<std::size_t>(q)].kept = false;
            }
            for (std::size_t k = 0; k < in.operands; ++k) {
                if (IsRegister(in.a[k]))
                    registers_[in.a[k]].reader = static_cast<std::int64_t>(p);
            }
            registers_[in.result].writer = static_cast<std::int64_t>(p);
        }
        std::size_t kept = 0;
        for (std::size_t p = 0; p < entries_.size(); ++p) {
            if (entries_[p].kept)
                steps[kept++] = steps[p];
        }
        steps.resize(kept);
    }

private:
    struct Entry {
        std::uint32_t instruction;
        std::uint8_t lastReads;              // bit k: operand k's register is read by nothing later
        bool kept;                           // not fused into a later step
        std::optional<ExprStep> arithmetic;  // what a fused loop computes of it
    };
    // A register: live while planning backwards, then the steps that last wrote and read it.
    struct Use {
        bool live = false;
        std::int64_t writer = kNever;
        std::int64_t reader = kNever;
    };

    const ExprInstruction& At(std::size_t p) const {
        return code_.instructions[entries_[p].instruction];
    }

    bool IsRegister(std::uint32_t slot) const { return slot < code_.registers; }

    // Which operands of each step read a register that no later step reads before writing it
    // again (the program's result counts as read at the end).
    void FindLastReads() {
        if (IsRegister(code_.resultSlot))
            registers_[code_.resultSlot].live = true;
        for (std::size_t p = entries_.size(); p-- > 0;) {
            const ExprInstruction& in = At(p);
            registers_[in.result].live = false;
            for (std::size_t k = 0; k < in.operands; ++k) {
                if (IsRegister(in.a[k]) && !registers_[in.a[k]].live)
                    entries_[p].lastReads |= static_cast<std::uint8_t>(1u << k);
            }
            for (std::size_t k = 0; k < in.operands; ++k) {
                if (IsRegister(in.a[k]))
                    registers_[in.a[k]].live = true;
            }
        }
    }

    bool IsLastRead(std::size_t p, std::size_t k) const {
        return (entries_[p].lastReads & (1u << k)) != 0;
    }

    ExprBlockStep Single(std::size_t p) const {
        ExprBlockStep step{};
        step.form = ExprBlockForm::kInstruction;
        step.instruction = entries_[p].instruction;
        step.result = At(p).result;
        return step;
    }

    bool IsSingle(const std::vector<ExprBlockStep>& steps, std::size_t p) const {
        return entries_[p].kept && steps[p].form == ExprBlockForm::kInstruction;
    }

    // Step p as (x inner y) outer (z other w), steps p - 2 and p - 1 computing its operands: only
    // + - * on the two sides, whose loops stay few, and the right side must not read the left.
    bool FuseBothSides(std::size_t p, ExprBlockStep* step) const {
        const ExprInstruction& left = At(p - 2);
        const ExprInstruction& right = At(p - 1);
        const ExprInstruction& join = At(p);
        const std::optional<ExprStep> inner = entries_[p - 2].arithmetic;
        const std::optional<ExprStep> other = entries_[p - 1].arithmetic;
        const std::optional<ExprStep> outer = entries_[p].arithmetic;
        if (!inner || !other || !outer || !IsSideOp(*inner) || !IsSideOp(*other) ||
            (!IsSideOp(*outer) && *outer != ExprStep::kDiv))
            return false;
        if (join.a[0] != left.result || join.a[1] != right.result || !IsLastRead(p, 0) ||
            !IsLastRead(p, 1) || right.a[0] == left.result || right.a[1] == left.result)
            return false;
        step->form = ExprBlockForm::kBothSides;
        step->inner = *inner;
        step->other = *other;
        step->outer = *outer;
        step->a[0] = left.a[0];
        step->a[1] = left.a[1];
        step->a[2] = right.a[0];
        step->a[3] = right.a[1];
        return true;
    }

    static bool IsSideOp(ExprStep op) {
        return op == ExprStep::kAdd || op == ExprStep::kSub || op == ExprStep::kMul;
    }

    // Step p as (x inner y) outer z or z outer (x inner y), step p - 1 being the inner one.
    bool FuseTwoSteps(std::size_t p, ExprBlockStep* step) const {
        const ExprInstruction& first = At(p - 1);
        const ExprInstruction& second = At(p);
        const std::optional<ExprStep> inner = entries_[p - 1].arithmetic;
        const std::optional<ExprStep> outer = entries_[p].arithmetic;
        if (!inner || !outer || *inner == ExprStep::kDiv)
            return false;
        const bool left = second.a[0] == first.result;
        const bool right = second.a[1] == first.result;
        if (left == right || !IsLastRead(p, right ? 1 : 0))
            return false;
        const std::uint32_t z = second.a[right ? 0 : 1];
        step->form = ExprBlockForm::kTwoSteps;
        step->inner = *inner;
        step->outer = *outer;
        step->innerRight = right;
        step->a[0] = first.a[0];
        step->a[1] = first.a[1];
        step->a[2] = z;
        return true;
    }

    // The select at p with the relation at q that computed its condition, when only the select
    // reads that condition and the relation's operands still hold what it read.
    bool FuseChoice(std::size_t q, std::size_t p, ExprBlockStep* step) const {
        const ExprInstruction& relation = At(q);
        const ExprInstruction& select = At(p);
        if (!IsRelation(relation) || !IsLastRead(p, 0))
            return false;
        for (std::size_t k = 0; k < 2; ++k) {
            const std::uint32_t slot = relation.a[k];
            if (IsRegister(slot) && registers_[slot].writer > static_cast<std::int64_t>(q))
                return false;
        }
        step->form = ExprBlockForm::kChoice;
        step->relation = relation.step;
        step->a[0] = relation.a[0];
        step->a[1] = relation.a[1];
        step->a[2] = select.a[1];
        step->a[3] = select.a[2];
        return true;
    }

    const Code& code_;
    std::vector<Entry> entries_;  // the instructions that run over blocks, in order
    std::vector<Use> registers_;
};

}  // namespace

void ExprPlanBlockSteps(Code& code) {
    Planner(code).Run(&code.blockSteps);
}

}  // namespace lvrutl::internal
