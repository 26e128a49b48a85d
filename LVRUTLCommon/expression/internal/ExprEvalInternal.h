// The evaluator's shared machinery: the scope an evaluation runs in, the code table and the one
// step that evaluates a node by it, scratch values that go back to the chain whatever happens and
// the operands a node's code evaluates before its handler runs. Used by the evaluator core and by
// every file of handlers; one evaluation, one thread. Not installed.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExprValue.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR_HOOKS.h"
#include "LVRUTLCommon/expression/internal/ExprLimits.h"
#include "LVRUTLCommon/expression/internal/ExprReport.h"
#include "LVRUTLCommon/expression/internal/ExprValueAccess.h"

#include <cstddef>
#include <cstdint>

namespace lvrutl::internal {

// The thread's nesting state, shared by every evaluation under way on the thread. Evaluation
// recurses once per tree level, and trees made with the builders can be deeper than any the
// parser accepts, so a node deeper than kExprMaxTreeDepth is refused. Nested evaluations on one
// thread (a host hook evaluating its call's arguments) count as deeper levels of the same one:
// the level travels down the walk as an argument, and is written here only for the hooks, so
// that an evaluation they start carries on from it.
struct ExprEvalDepth {
    int levels = 0;         // the level of the node whose hook runs; 0 outside any evaluation
    bool exceeded = false;  // a node was refused for its depth: the whole walk fails
};

// What every node of one evaluation shares.
struct ExprEvalScope {
    LVRUTL_EXPR_HOOKS* hooks;  // may be null
    void* ctx;
    LVRUTLExprValue** chain;
    ExprEvalDepth* depth;  // the calling thread's
};

// Levels count nodes from the root of the outermost evaluation, which is level 1. The one
// convention of the walk: every function that computes a node, whether a row's computation, a
// handler or a helper of one, receives the level of that node and evaluates its children at
// level + 1. ExprScratch alone, which evaluates children on its owner's behalf, is built with
// the children's level.

// A node at level in value mode once its child count is checked: result receives the value and
// the answer is true, or the answer is false after reporting a failure that arises here (a
// failing child has reported already, or fails silently).
using ExprComputation = bool (*)(const ExprEvalScope& scope, LVRUTL_EXPR* node,
                                 LVRUTLExprValue* result, int level);

// The same node's value read as a real: the answer is the computation's, and on success *out
// receives what ExprRealOf reads from the value. Numeric codes compute in this form, so that
// numbers pass between them without value records; every other code's real is read off its
// value.
using ExprRealComputation = bool (*)(const ExprEvalScope& scope, LVRUTL_EXPR* node, double* out,
                                     int level);

struct ExprOperation;

// The handlers that compiled programs call on operands read up front (see the end of this file):
// on reals, and on typed values.
using ExprRealOperation = bool (*)(LVRUTL_EXPR_OP op, const double* x, double* out);
using ExprValueOperation = bool (*)(const ExprOperation& op, LVRUTLExprValue* result);

// One row of the code table.
struct ExprCodeRow {
    LVRUTL_EXPR_OP op;
    // A node fits when fewestChildren <= children <= fewestChildren + extraChildren.
    std::size_t fewestChildren;
    std::size_t extraChildren;
    bool childrenIgnored;   // not evaluated in either mode
    LVRUTL_EXPR_TYPE type;  // the fixed result type; UNSET where hooks or branches decide
    // Null for the rejected code, whose children never fit, and for the numeric literals, which
    // the walk reads in line.
    ExprComputation compute;
    ExprRealComputation computeReal;  // the value read as a real
    // What a compiled program computes the code by, for a code that takes every operand up
    // front: its handler on reals, for a numeric code, or its handler on values, for a code of a
    // numeric type whose operands are numbers. Null for every other code, which the walker
    // computes.
    ExprRealOperation realOperation;
    ExprValueOperation valueOperation;
    // How that handler reads the operands: REAL for the one on reals; BOOL or INT, or UNSET (as
    // they are, and both must be numbers) for the one on values; NULL without a handler.
    LVRUTL_EXPR_TYPE reads;
};

// A number: bool, int or real, the types that compiled programs hold as doubles.
constexpr bool ExprIsNumberType(LVRUTL_EXPR_TYPE type) {
    return type == LVRUTL_TYPE_BOOL || type == LVRUTL_TYPE_INT || type == LVRUTL_TYPE_REAL;
}

// Codes whose value may differ between two evaluations of one tree, or that act on the world:
// random numbers, the clocks and system.
inline bool ExprVariesBetweenEvaluations(LVRUTL_EXPR_OP op) {
    switch (op) {
        case LVRUTL_OP_FRANDOM:
        case LVRUTL_OP_SRANDOM:
        case LVRUTL_OP_CPUTIME:
        case LVRUTL_OP_ELAPSEDTIME:
        case LVRUTL_OP_TIME:
        case LVRUTL_OP_SYSTEM:
            return true;
        default:
            return false;
    }
}

// Whether a node of code op reads each of its children as a real, as ExprRealOf reads a value,
// before anything else: the numeric codes, which compute from reals (ExprEval.cpp).
bool ExprReadsChildrenAsReals(LVRUTL_EXPR_OP op);

// One row per code, row i for code i (ExprEval.cpp).
inline constexpr std::size_t kExprCodeCount = LVRUTL_OP_INTEGER_LITERAL + 1;
extern const ExprCodeRow kExprCodes[kExprCodeCount];

// The refusals of the checks that come before a node's code computes; each reports, and a node
// too deep fails the whole walk (ExprEval.cpp).
const ExprCodeRow* ExprRefuseTooDeep(const ExprEvalScope& scope);
const ExprCodeRow* ExprRefuseCode();

// Whether node, at level, may be answered in line as a leaf: it exists, it is not too deep, and no
// level was refused for its depth.
inline bool ExprReadsInLine(const ExprEvalScope& scope, const LVRUTL_EXPR* node, int level) {
    return node != nullptr && level <= kExprMaxTreeDepth && !scope.depth->exceeded;
}

// Whether a node of row's code may have children children. Below the fewest the unsigned
// difference wraps round past every extra count, so one comparison tests both bounds.
constexpr bool ExprChildCountFits(const ExprCodeRow& row, std::size_t children) {
    return children - row.fewestChildren <= row.extraChildren;
}

// The row by which node computes, once its code and its number of children pass; null when one
// fails, after the report.
inline const ExprCodeRow* ExprRowOf(const LVRUTL_EXPR* node) {
    const auto code = static_cast<std::uint32_t>(node->op);
    if (code >= kExprCodeCount)
        return ExprRefuseCode();
    const ExprCodeRow& row = kExprCodes[code];
    if (!ExprChildCountFits(row, node->args.size()))
        return ExprRefuseCode();
    return &row;
}

// The same for a node at level, whose depth is checked first.
inline const ExprCodeRow* ExprRowToCompute(const ExprEvalScope& scope, const LVRUTL_EXPR* node,
                                           int level) {
    if (level > kExprMaxTreeDepth)
        return ExprRefuseTooDeep(scope);
    return ExprRowOf(node);
}

// What a step of the walk stores: the value in a record, or the value read as a real. Each has
// its literal stores, its computation by a row and its failure (a value becomes null, a real is
// left as it is).
inline void ExprStoreReal(LVRUTLExprValue* result, double r) {
    ExprSetReal(result, r);
}
inline void ExprStoreReal(double* out, double r) {
    *out = r;
}
inline void ExprStoreInt(LVRUTLExprValue* result, int i) {
    ExprSetInt(result, i);
}
inline void ExprStoreInt(double* out, int i) {
    *out = i;
}
inline bool ExprComputeByRow(const ExprCodeRow& row, const ExprEvalScope& scope, LVRUTL_EXPR* node,
                             LVRUTLExprValue* result, int level) {
    return row.compute(scope, node, result, level);
}
inline bool ExprComputeByRow(const ExprCodeRow& row, const ExprEvalScope& scope, LVRUTL_EXPR* node,
                             double* out, int level) {
    return row.computeReal(scope, node, out, level);
}
inline void ExprStoreFailure(LVRUTLExprValue* result) {
    ExprSetNull(result);
}
inline void ExprStoreFailure(double* /*out*/) {}

// ExprEval's contract for a node at level, in value mode into result (non-null) or read as a
// real into *out; false on failure, after the report of a failure that arises here. Numeric
// literals, the commonest leaves, are read here; every other node passes the checks and its code
// computes. A refused level fails every node above it, including those whose host hook
// swallowed the failure of a nested evaluation, and every node evaluated after it. A null node
// fails and leaves the output alone.
template <typename Out>
inline bool ExprEvalNode(const ExprEvalScope& scope, LVRUTL_EXPR* node, Out out, int level) {
    if (node == nullptr)
        return false;
    bool computed = false;
    if (level > kExprMaxTreeDepth) {
        ExprRefuseTooDeep(scope);
    } else if (node->op == LVRUTL_OP_NUMBER_LITERAL) {
        ExprStoreReal(out, node->value.real);
        computed = true;
    } else if (node->op == LVRUTL_OP_INTEGER_LITERAL) {
        ExprStoreInt(out, node->value.integer);
        computed = true;
    } else {
        const ExprCodeRow* row = ExprRowOf(node);
        computed = row != nullptr && ExprComputeByRow(*row, scope, node, out, level);
    }
    if (computed && !scope.depth->exceeded)
        return true;
    ExprStoreFailure(out);
    return false;
}

// ExprEval's contract in type mode, for a node at level: *type receives the type, and the
// answer is false when the node fails (ExprEval.cpp).
bool ExprWorkOutType(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level,
                     LVRUTL_EXPR_TYPE* type);

// node's type by type mode, for a node at level; LVRUTL_TYPE_UNSET when it cannot be worked out.
// Literals, whose type is their code's, are answered here.
inline LVRUTL_EXPR_TYPE ExprEvalNodeType(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level) {
    if (ExprReadsInLine(scope, node, level)) {
        switch (node->op) {
            case LVRUTL_OP_NUMBER_LITERAL:
                return LVRUTL_TYPE_REAL;
            case LVRUTL_OP_INTEGER_LITERAL:
                return LVRUTL_TYPE_INT;
            case LVRUTL_OP_STRING_LITERAL:
                return LVRUTL_TYPE_STRING;
            default:
                break;
        }
    }
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    if (!ExprWorkOutType(scope, node, level, &type))
        return LVRUTL_TYPE_UNSET;
    return type;
}

// Where child i of an operation goes: a value taken from the chain for it, or a real.
inline LVRUTLExprValue* ExprOperandSlot(const ExprEvalScope& scope, LVRUTLExprValue*& operand) {
    operand = ExprTakeValue(scope.chain);
    return operand;
}
inline double* ExprOperandSlot(const ExprEvalScope& /*scope*/, double& operand) {
    return &operand;
}

// The one reading of the operands that a code takes up front: the first count children of node
// (at level), left to right, one level below it, as values or as reals, whichever the caller
// holds. False at the first that fails, the later ones untouched; values already taken stay in
// operands for the caller to return.
template <typename Operand>
inline bool ExprEvalOperands(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level,
                             std::size_t count, Operand* operands) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!ExprEvalNode(scope, node->args[i], ExprOperandSlot(scope, operands[i]), level + 1))
            return false;
    }
    return true;
}

// A node in value mode as the handler of a code that takes its operands up front receives it:
// the operands already held in scratch values, left to right: every child for the codes of one,
// two or three children, only the first for the lazy and and or. Operands not evaluated are
// null. The operands go back to the chain when the operation ends, whatever happened; one object
// rather than one per operand keeps the frame of every tree level small.
struct ExprOperation {
    ExprOperation(const ExprEvalScope& within, LVRUTL_EXPR* evaluated, int at)
        : scope(within), node(evaluated), level(at) {}
    ~ExprOperation() {
        // Last taken, first returned: the chain is left as it was found.
        for (std::size_t i = kMostOperands; i-- > 0;) {
            if (operands[i] != nullptr)
                ExprReturnValue(operands[i], scope.chain);
        }
    }
    ExprOperation(const ExprOperation&) = delete;
    ExprOperation& operator=(const ExprOperation&) = delete;

    // Evaluates the first count (at most three) children into the operands.
    bool EvaluateOperands(std::size_t count) {
        return ExprEvalOperands(scope, node, level, count, operands);
    }

    LVRUTLExprValue* a() const { return operands[0]; }
    LVRUTLExprValue* b() const { return operands[1]; }
    LVRUTLExprValue* c() const { return operands[2]; }

    static constexpr std::size_t kMostOperands = 3;

    const ExprEvalScope& scope;
    LVRUTL_EXPR* node;
    int level;
    LVRUTLExprValue* operands[kMostOperands] = {};
};

// One value taken from the chain for the children that a handler evaluates one at a time, at
// level. The record is taken at the first Eval and goes back to the chain when the scratch goes
// out of scope, on success and on failure; between two Evals it is cleared in place, which
// leaves the chain as returning and taking it again would.
class ExprScratch {
public:
    ExprScratch(const ExprEvalScope& scope, int level) : scope_(scope), level_(level) {}
    ~ExprScratch() {
        if (value_ != nullptr)
            ExprReturnValue(value_, scope_.chain);
    }
    ExprScratch(const ExprScratch&) = delete;
    ExprScratch& operator=(const ExprScratch&) = delete;

    // Evaluates child (value mode) into the scratch value; false when the evaluation fails.
    bool Eval(LVRUTL_EXPR* child) {
        if (value_ == nullptr)
            value_ = ExprTakeValue(scope_.chain);
        else
            ExprClearValue(value_);
        return ExprEvalNode(scope_, child, value_, level_);
    }
    // Evaluates child read as a real into *out, without the scratch value.
    bool EvalReal(LVRUTL_EXPR* child, double* out) const {
        return ExprEvalNode(scope_, child, out, level_);
    }
    // The value; null before the first Eval.
    LVRUTLExprValue* value() const { return value_; }

private:
    const ExprEvalScope& scope_;
    int level_;
    LVRUTLExprValue* value_ = nullptr;
};

// The handlers come in three shapes. A code that takes its operands up front has an
// ExprValueOperation, which the code table wraps with the evaluation of the operands; a numeric
// code that takes its operands up front has an ExprRealOperation, which receives them as reals;
// a code that walks its children itself has an ExprComputation or, when numeric, an
// ExprRealComputation. Each stores the node's value (or real) and returns true, or returns false
// after reporting a failure that arises in it; the evaluator's exit then makes a value result
// null.

}  // namespace lvrutl::internal
