// The compiler of expression programs: a tree, checked once, becomes instructions over slots
// (registers, constants, bound columns) in the walker's order of evaluation. Types come from the
// walker's own type mode, constants are folded by the executors' own computation, and what has
// no numeric form becomes a call back into the walker.
#include "LVRUTLCommon/expression/internal/ExprProgramCode.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprNumericFunctions.h"
#include "LVRUTLCommon/platform/internal/ThreadSlot.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

namespace lvrutl::internal {
namespace {

using LVR = LVRUTLExpression;

// A subtree without variables, host calls or codes that vary between evaluations is a constant.
bool VariesOrActs(LVRUTL_EXPR_OP op) {
    return op == LVRUTL_OP_VAR || op == LVRUTL_OP_EXTERNAL_CALL || op == LVRUTL_OP_PRODUCT_CALL ||
           ExprVariesBetweenEvaluations(op);
}

// Slots while compiling: the kind in the top bits, until the counts are known.
constexpr std::uint32_t kConstantBit = 1u << 30;
constexpr std::uint32_t kColumnBit = 1u << 31;
constexpr std::uint32_t kIndexMask = kConstantBit - 1;

struct Operand {
    std::uint32_t slot;
    LVRUTL_EXPR_TYPE type;
    double constant;  // when the slot is a constant

    bool IsConstant() const { return (slot & kConstantBit) != 0; }
    bool IsRegister() const { return (slot & (kConstantBit | kColumnBit)) == 0; }
};

// An instruction's operands, at most three, without touching the heap.
class Operands {
public:
    Operands() = default;
    Operands(std::initializer_list<Operand> operands) {
        for (const Operand& operand : operands)
            push_back(operand);
    }
    void push_back(const Operand& operand) { items_[size_++] = operand; }
    std::size_t size() const { return size_; }
    const Operand& operator[](std::size_t i) const { return items_[i]; }
    const Operand* begin() const { return items_; }
    const Operand* end() const { return items_ + size_; }

private:
    Operand items_[ExprOperation::kMostOperands] = {};
    std::size_t size_ = 0;
};

// The checks that come before compiling: every node exists and passes the evaluator's checks of
// code and children, and the tree is no deeper than the evaluator's limit, which also bounds the
// recursion here. Null when the subtree at node, at level, is fit; the reason otherwise. *depth
// becomes the deepest level seen.
const char* Unfit(const LVRUTL_EXPR* node, const LVRUTL_EXPR_HOOKS* hooks, int level, int* depth) {
    if (node == nullptr)
        return "the tree holds a null node";
    if (level > kExprMaxTreeDepth)
        return "the tree is deeper than the evaluator's limit";
    *depth = level > *depth ? level : *depth;
    const auto code = static_cast<std::uint32_t>(node->op);
    if (code >= kExprCodeCount || !ExprChildCountFits(kExprCodes[code], node->args.size()))
        return "the tree holds a node that the evaluator rejects";
    if (node->op == LVRUTL_OP_EXTERNAL_CALL && hooks == nullptr)
        return "the tree calls a host function but there are no hooks";
    if (kExprCodes[code].childrenIgnored)
        return nullptr;
    for (const LVRUTL_EXPR* child : node->args) {
        if (const char* why = Unfit(child, hooks, level + 1, depth))
            return why;
    }
    return nullptr;
}

// 1 / divisor when divisor is a power of two whose reciprocal is a normal double: then x / divisor
// and x * (1 / divisor) are the same real, rounded once, for every x, so the quotient is a
// product bit for bit.
std::optional<double> ExactReciprocal(double divisor) {
    int exponent = 0;
    if (!std::isfinite(divisor) || std::fabs(std::frexp(divisor, &exponent)) != 0.5)
        return std::nullopt;
    const double reciprocal = 1.0 / divisor;
    if (!std::isnormal(reciprocal))
        return std::nullopt;
    return reciprocal;
}

bool IsConstantTree(const LVRUTL_EXPR* node) {
    if (VariesOrActs(node->op))
        return false;
    if (kExprCodes[node->op].childrenIgnored)
        return true;
    for (const LVRUTL_EXPR* child : node->args) {
        if (!IsConstantTree(child))
            return false;
    }
    return true;
}

class Compiler {
public:
    Compiler(LVRUTLExprProgram::Code& code, std::string* reason) : code_(code), reason_(reason) {}
    ~Compiler() { LVR::ExprCleanup(&chain_); }
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    bool Run() {
        code_.instructions.reserve(32);
        code_.constants.reserve(16);
        freeRegisters_.reserve(16);
        const Operand root = code_.byWalker ? Walk(code_.tree, 1, LVRUTL_TYPE_REAL)
                                            : Read(code_.tree, 1, LVRUTL_TYPE_REAL);
        if (failed_)
            return false;
        Finish(root);
        return true;
    }

private:
    struct Mark {
        std::size_t instructions;
        std::size_t constants;
        std::vector<std::uint32_t> freeRegisters;
        bool callsWalker;
    };

    // node's value as a consumer that reads it as reading (real, int or bool) sees it: in its
    // numeric form when it has one (of its own type, which reads the same), folded when it is
    // constant, from the walker otherwise.
    Operand Read(LVRUTL_EXPR* node, int level, LVRUTL_EXPR_TYPE reading) {
        if (std::optional<Operand> numeric = Numeric(node, level))
            return *numeric;
        if (IsConstantTree(node)) {
            if (std::optional<double> value = FoldByWalker(node, reading))
                return Constant(*value, reading);
        }
        return Walk(node, level, reading);
    }

    // node's value from the walker, as reading reads it.
    Operand Walk(LVRUTL_EXPR* node, int level, LVRUTL_EXPR_TYPE reading) {
        code_.callsWalker = true;
        ExprInstruction in = Instruction(ExprStep::kWalk, node, level, reading);
        return Emit(in, {});
    }

    // node in its numeric form; nothing (and nothing emitted) when it has none.
    std::optional<Operand> Numeric(LVRUTL_EXPR* node, int level) {
        const LVRUTL_EXPR_OP op = node->op;
        switch (op) {
            case LVRUTL_OP_NUMBER_LITERAL:
                return Constant(node->value.real, LVRUTL_TYPE_REAL);
            case LVRUTL_OP_INTEGER_LITERAL:
                return Constant(node->value.integer, LVRUTL_TYPE_INT);
            case LVRUTL_OP_VAR:
                return Variable(node, level);
            case LVRUTL_OP_IDENTITY:
                return Numeric(node->args[0], level + 1);
            case LVRUTL_OP_ADD:
            case LVRUTL_OP_MUL:
            case LVRUTL_OP_MIN:
            case LVRUTL_OP_MAX:
                return Chain(node, level);
            case LVRUTL_OP_AND:
            case LVRUTL_OP_OR:
                return Logical(node, level);
            case LVRUTL_OP_IFEXPR:
                return Conditional(node, level);
            default:
                break;
        }
        const ExprCodeRow& row = kExprCodes[op];
        if (row.realOperation != nullptr)
            return RealOperation(node, level, row);
        if (row.valueOperation != nullptr)
            return ValueOperation(node, level, row);
        return std::nullopt;
    }

    std::optional<Operand> Variable(LVRUTL_EXPR* node, int level) {
        const char* name = LVR::ExprSimpleString(node->args[0]);
        if (name == nullptr || code_.binder.Column == nullptr)
            return std::nullopt;
        const int column = code_.binder.Column(code_.ctx, name);
        if (column < 0)
            return std::nullopt;
        const LVRUTL_EXPR_TYPE type = TypeOf(node);
        if (!ExprIsNumberType(type))
            return Fail("the bound variable " + std::string(name) + " is not a bool, int or real");
        if (column >= code_.columns)
            code_.columns = column + 1;
        const Operand raw{kColumnBit | static_cast<std::uint32_t>(column), LVRUTL_TYPE_REAL, 0.0};
        if (type == LVRUTL_TYPE_REAL)
            return raw;
        const ExprStep reading = type == LVRUTL_TYPE_INT ? ExprStep::kReadInt : ExprStep::kTruth;
        return Emit(Instruction(reading, node, level, type), {raw});
    }

    // add, mul, min, max: the first child read as a real, then one step per further child.
    std::optional<Operand> Chain(LVRUTL_EXPR* node, int level) {
        const ExprStep step = node->op == LVRUTL_OP_ADD   ? ExprStep::kAdd
                              : node->op == LVRUTL_OP_MUL ? ExprStep::kMul
                              : node->op == LVRUTL_OP_MIN ? ExprStep::kMin
                                                          : ExprStep::kMax;
        Operand total = Read(node->args[0], level + 1, LVRUTL_TYPE_REAL);
        total.type = LVRUTL_TYPE_REAL;
        for (std::size_t i = 1; i < node->args.size(); ++i) {
            const Operand next = Read(node->args[i], level + 1, LVRUTL_TYPE_REAL);
            total = Emit(Instruction(step, node, level, LVRUTL_TYPE_REAL), {total, next});
        }
        return total;
    }

    // A numeric built-in by its kernel in line, its mathematics routine or its handler; the
    // exact executor computes each by the handler.
    std::optional<Operand> RealOperation(LVRUTL_EXPR* node, int level, const ExprCodeRow& row) {
        Operands operands;
        if (!row.childrenIgnored) {
            for (LVRUTL_EXPR* child : node->args)
                operands.push_back(Read(child, level + 1, LVRUTL_TYPE_REAL));
        }
        if (node->op == LVRUTL_OP_DIV && operands[1].IsConstant()) {
            if (std::optional<double> reciprocal = ExactReciprocal(operands[1].constant))
                return Emit(Instruction(ExprStep::kMul, node, level, LVRUTL_TYPE_REAL),
                            {operands[0], Constant(*reciprocal, LVRUTL_TYPE_REAL)});
        }
        const ExprMathRoutine routine = ExprMathRoutineOf(node->op);
        const ExprStep step =
            ExprInLineStepOf(node->op, routine != nullptr ? ExprStep::kMath : ExprStep::kReal);
        ExprInstruction in = Instruction(step, node, level, LVRUTL_TYPE_REAL);
        in.realOp = row.realOperation;
        in.routine = routine;
        return Emit(in, operands);
    }

    // A built-in on numbers, by its kernel in line (the relations, not) or its handler; the
    // exact executor computes each by the handler.
    std::optional<Operand> ValueOperation(LVRUTL_EXPR* node, int level, const ExprCodeRow& row) {
        const Mark mark = Save();
        Operands operands;
        for (LVRUTL_EXPR* child : node->args) {
            if (row.reads != LVRUTL_TYPE_UNSET) {
                operands.push_back(Read(child, level + 1, row.reads));
                continue;
            }
            std::optional<Operand> number = Numeric(child, level + 1);
            if (!number) {
                Restore(mark);
                return std::nullopt;
            }
            operands.push_back(*number);
        }
        ExprInstruction in =
            Instruction(ExprInLineStepOf(node->op, ExprStep::kValue), node, level, row.type);
        in.valueOp = row.valueOperation;
        return Emit(in, operands);
    }

    // and, or: the second operand only when the first does not decide. The exact executor
    // jumps over it; the block executor computes both.
    std::optional<Operand> Logical(LVRUTL_EXPR* node, int level) {
        const bool isAnd = node->op == LVRUTL_OP_AND;
        const Operand first = Read(node->args[0], level + 1, LVRUTL_TYPE_BOOL);
        if (first.IsConstant()) {
            const bool truth = ExprTruth(first.constant);
            if (truth != isAnd)
                return Constant(ExprRealOfTruth(truth), LVRUTL_TYPE_BOOL);
            const Operand second = Read(node->args[1], level + 1, LVRUTL_TYPE_BOOL);
            return Emit(Instruction(ExprStep::kTruth, node, level, LVRUTL_TYPE_BOOL), {second});
        }
        const std::uint32_t result = Allocate();
        EmitInto(result, Instruction(ExprStep::kTruth, node, level, LVRUTL_TYPE_BOOL), {first});
        const std::size_t jump = code_.instructions.size();
        EmitInto(result,
                 Instruction(isAnd ? ExprStep::kJumpIfFalse : ExprStep::kJumpIfTrue, node, level,
                             LVRUTL_TYPE_BOOL),
                 {first});
        const Operand second = Read(node->args[1], level + 1, LVRUTL_TYPE_BOOL);
        EmitInto(result, Instruction(ExprStep::kTruth, node, level, LVRUTL_TYPE_BOOL), {second});
        code_.instructions[jump].target = static_cast<std::uint32_t>(code_.instructions.size());
        EmitInto(result,
                 Instruction(isAnd ? ExprStep::kAnd : ExprStep::kOr, node, level, LVRUTL_TYPE_BOOL),
                 {first, second});
        Release(first);
        Release(second);
        return Operand{result, LVRUTL_TYPE_BOOL, 0.0};
    }

    // The type from both branches, as the walker decides it; only a numeric one has a numeric
    // form. The exact executor takes one branch, the block executor both and selects.
    std::optional<Operand> Conditional(LVRUTL_EXPR* node, int level) {
        const LVRUTL_EXPR_TYPE type = TypeOf(node);
        if (!ExprIsNumberType(type))
            return std::nullopt;
        const Operand condition = Read(node->args[0], level + 1, LVRUTL_TYPE_BOOL);
        if (condition.IsConstant()) {
            LVRUTL_EXPR* chosen = ExprTruth(condition.constant) ? node->args[1] : node->args[2];
            Operand value = Read(chosen, level + 1, type);
            value.type = type;
            return value;
        }
        const std::uint32_t result = Allocate();
        const std::size_t toElse = code_.instructions.size();
        EmitInto(result, Instruction(ExprStep::kJumpIfFalse, node, level, type), {condition});
        const Operand then = Read(node->args[1], level + 1, type);
        EmitInto(result, Instruction(ExprStep::kMove, node, level, type), {then});
        const std::size_t toEnd = code_.instructions.size();
        EmitInto(result, Instruction(ExprStep::kJump, node, level, type), {});
        code_.instructions[toElse].target = static_cast<std::uint32_t>(code_.instructions.size());
        const Operand otherwise = Read(node->args[2], level + 1, type);
        EmitInto(result, Instruction(ExprStep::kMove, node, level, type), {otherwise});
        code_.instructions[toEnd].target = static_cast<std::uint32_t>(code_.instructions.size());
        EmitInto(result, Instruction(ExprStep::kSelect, node, level, type),
                 {condition, then, otherwise});
        Release(condition);
        Release(then);
        Release(otherwise);
        return Operand{result, type, 0.0};
    }

    // --- Emitting.

    static ExprInstruction Instruction(ExprStep step, LVRUTL_EXPR* node, int level,
                                       LVRUTL_EXPR_TYPE type) {
        ExprInstruction in{};
        in.step = step;
        in.op = node->op;
        in.type = type;
        in.node = node;
        in.level = level;
        return in;
    }

    // in over operands into a new register, or folded into a constant when every operand is one
    // and the computation succeeds without a report.
    Operand Emit(ExprInstruction in, const Operands& operands) {
        if (in.step != ExprStep::kWalk) {
            if (std::optional<double> folded = Fold(in, operands))
                return Constant(*folded, in.type);
        }
        // The result takes a register of its own before the operands' go back, so that no
        // loop of the block executor writes where it reads.
        const std::uint32_t result = Allocate();
        for (const Operand& operand : operands)
            Release(operand);
        EmitInto(result, in, operands);
        return Operand{result, in.type, 0.0};
    }

    void EmitInto(std::uint32_t result, ExprInstruction in, const Operands& operands) {
        in.result = result;
        in.operands = static_cast<std::uint8_t>(operands.size());
        for (std::size_t i = 0; i < operands.size(); ++i) {
            in.a[i] = operands[i].slot;
            in.aType[i] = operands[i].type;
        }
        code_.instructions.push_back(in);
    }

    std::optional<double> Fold(const ExprInstruction& in, const Operands& operands) {
        double x[3] = {};
        for (std::size_t i = 0; i < operands.size(); ++i) {
            if (!operands[i].IsConstant())
                return std::nullopt;
            x[i] = operands[i].constant;
        }
        ExprInstruction probe = in;
        probe.operands = static_cast<std::uint8_t>(operands.size());
        for (std::size_t i = 0; i < operands.size(); ++i)
            probe.aType[i] = operands[i].type;
        const ExprReportHold hold;
        const ExprEvalScope scope{code_.hooks, code_.ctx, &chain_, &ThreadSlot<ExprEvalDepth>()};
        double value = 0.0;
        if (!ExprComputeStep(probe, scope, x, 0, &value) || hold.Held())
            return std::nullopt;
        return value;
    }

    // A constant subtree's value, as reading reads it, when the walker computes it without a
    // report.
    std::optional<double> FoldByWalker(LVRUTL_EXPR* node, LVRUTL_EXPR_TYPE reading) {
        const ExprReportHold hold;
        double value = 0.0;
        bool computed = false;
        if (reading == LVRUTL_TYPE_REAL) {
            computed = LVR::ExprEvalReal(code_.hooks, code_.ctx, node, &value, &chain_);
        } else if (reading == LVRUTL_TYPE_INT) {
            int i = 0;
            computed = LVR::ExprEvalInt(code_.hooks, code_.ctx, node, &i, &chain_);
            value = i;
        } else {
            bool b = false;
            computed = LVR::ExprEvalBool(code_.hooks, code_.ctx, node, &b, &chain_);
            value = ExprRealOfTruth(b);
        }
        if (!computed || hold.Held())
            return std::nullopt;
        return value;
    }

    Operand Constant(double value, LVRUTL_EXPR_TYPE type) {
        const auto k = static_cast<std::uint32_t>(code_.constants.size());
        code_.constants.push_back(value);
        return Operand{kConstantBit | k, type, value};
    }

    std::uint32_t Allocate() {
        if (!freeRegisters_.empty()) {
            const std::uint32_t r = freeRegisters_.back();
            freeRegisters_.pop_back();
            return r;
        }
        return code_.registers++;
    }

    void Release(const Operand& operand) {
        if (operand.IsRegister())
            freeRegisters_.push_back(operand.slot);
    }

    Mark Save() const {
        return Mark{code_.instructions.size(), code_.constants.size(), freeRegisters_,
                    code_.callsWalker};
    }

    void Restore(const Mark& mark) {
        code_.instructions.resize(mark.instructions);
        code_.constants.resize(mark.constants);
        freeRegisters_ = mark.freeRegisters;
        code_.callsWalker = mark.callsWalker;
    }

    LVRUTL_EXPR_TYPE TypeOf(LVRUTL_EXPR* node) {
        return LVR::ExprEvalType(code_.hooks, code_.ctx, node, &chain_);
    }

    std::nullopt_t Fail(std::string why) {
        if (!failed_ && reason_ != nullptr)
            *reason_ = std::move(why);
        failed_ = true;
        return std::nullopt;
    }

    // The slots numbered for good: registers, then constants, then columns.
    std::uint32_t FinalSlot(std::uint32_t slot) const {
        if ((slot & kColumnBit) != 0)
            return code_.ColumnSlot(static_cast<int>(slot & kIndexMask));
        if ((slot & kConstantBit) != 0)
            return code_.ConstantSlot(slot & kIndexMask);
        return slot;
    }

    void Finish(const Operand& root) {
        for (ExprInstruction& in : code_.instructions) {
            for (std::size_t i = 0; i < in.operands; ++i)
                in.a[i] = FinalSlot(in.a[i]);
        }
        code_.resultSlot = FinalSlot(root.slot);
    }

    LVRUTLExprProgram::Code& code_;
    std::string* reason_;
    bool failed_ = false;
    std::vector<std::uint32_t> freeRegisters_;
    LVRUTLExprValue* chain_ = nullptr;  // for the type mode and folding
};

}  // namespace

bool ExprCompileProgram(LVRUTLExprProgram::Code& code, std::string* reason) {
    code.depth = 0;
    if (const char* unfit = Unfit(code.tree, code.hooks, 1, &code.depth)) {
        if (reason != nullptr)
            *reason = unfit;
        return false;
    }
    Compiler compiler(code, reason);
    if (!compiler.Run())
        return false;
    // A program that calls the walker runs record by record through the exact executor alone.
    if (!code.callsWalker) {
        ExprTranslateRecord(code);
        ExprPlanBlockSteps(code);
    }
    return true;
}

}  // namespace lvrutl::internal
