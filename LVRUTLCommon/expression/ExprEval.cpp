#include "LVRUTLCommon/expression/internal/ExprEvalInternal.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"
#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprNumericFunctions.h"
#include "LVRUTLCommon/expression/internal/ExprStringFunctions.h"
#include "LVRUTLCommon/expression/internal/ExprSystemFunctions.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace lvrutl::internal {
namespace {

using LVR = LVRUTLExpression;

// How many children a code takes: a count from fewest to most.
struct Arity {
    std::size_t fewest;
    std::size_t most;
    bool childrenIgnored;  // not evaluated in either mode
};

constexpr std::size_t kAnyNumber = static_cast<std::size_t>(-1);

constexpr Arity kNone{0, kAnyNumber, true};
constexpr Arity kOne{1, 1, false};
constexpr Arity kTwo{2, 2, false};
constexpr Arity kThree{3, 3, false};
constexpr Arity kTwoOrThree{2, 3, false};
constexpr Arity kAtLeastOne{1, kAnyNumber, false};  // evaluated one at a time by the handler
constexpr Arity kCall{0, kAnyNumber, false};        // the host's or product function reads them
constexpr Arity kRejected{1, 0, false};             // no count fits: no such code

// How many children value mode evaluates before the code's handler runs, at most the node has.
constexpr std::uint8_t kNothing = 0;
constexpr std::uint8_t kFirst = 1;
constexpr std::uint8_t kAll = 3;

// The value-mode handler of a code: ExprEvalInternal.h tells its contract.
using Handler = bool (*)(const ExprOperation& op, LVRUTLExprValue* result);

struct CodeRow {
    LVRUTL_EXPR_OP op;
    Arity arity;
    std::uint8_t upFront;
    LVRUTL_EXPR_TYPE type;  // the fixed result type; UNSET where hooks or branches decide
    Handler compute;        // null for the rejected code, whose children never fit
};

constexpr LVRUTL_EXPR_TYPE kUnset = LVRUTL_TYPE_UNSET;
constexpr LVRUTL_EXPR_TYPE kBool = LVRUTL_TYPE_BOOL;
constexpr LVRUTL_EXPR_TYPE kInt = LVRUTL_TYPE_INT;
constexpr LVRUTL_EXPR_TYPE kReal = LVRUTL_TYPE_REAL;
constexpr LVRUTL_EXPR_TYPE kString = LVRUTL_TYPE_STRING;

// Every nested evaluation on a thread, re-entrant ones included, shares the thread's depth.
thread_local ExprEvalDepth threadDepth;

bool Refuse() {
    ExprReportEvalError("");
    return false;
}

// Before a node at level calls a hook or product function: an evaluation that the host starts
// from there continues one level below it.
void LendLevel(const ExprEvalScope& scope, int level) {
    scope.depth->levels = level;
}

// Takes over a value that a hook or product function returned: copied into result, then given
// back to the chain. A null value is the hook's failure, which it has reported if it wished.
bool TakeHookValue(const ExprEvalScope& scope, LVRUTLExprValue* value, LVRUTLExprValue* result) {
    if (value == nullptr)
        return false;
    ExprCopyValue(result, value);
    ExprReturnValue(value, scope.chain);
    return true;
}

// --- Leaves and the identity.

bool EvalNumberLiteral(const ExprOperation& op, LVRUTLExprValue* result) {
    ExprSetReal(result, op.node->value.real);
    return true;
}

bool EvalIntegerLiteral(const ExprOperation& op, LVRUTLExprValue* result) {
    ExprSetInt(result, op.node->value.integer);
    return true;
}

// The literal's own string, NUL bytes included, copied without a temporary.
bool EvalStringLiteral(const ExprOperation& op, LVRUTLExprValue* result) {
    const LVRUTL_EXPR* node = op.node;
    if (node->value.string == nullptr) {
        ExprSetText(result, ZURUnicodeString());
        return true;
    }
    ExprSetText(result, *node->value.string);
    return true;
}

bool EvalIdentity(const ExprOperation& op, LVRUTLExprValue* result) {
    ExprCopyValue(result, op.a);
    return true;
}

// --- Variables.

// The name of a variable whose child is not a string literal: the child's value as text.
bool ComputeVariableName(const ExprOperation& op, LVRUTL_EXPR* nameNode, ZURUnicodeString* name) {
    ExprScratch value(op);
    if (!value.Eval(nameNode))
        return false;
    *name = ExprTextOf(value.value());
    return true;
}

bool EvalVariable(const ExprOperation& op, LVRUTLExprValue* result) {
    LVRUTL_EXPR* nameNode = op.node->args[0];
    const char* literalName = LVR::ExprSimpleString(nameNode);
    ZURUnicodeString computedName;
    if (literalName == nullptr && !ComputeVariableName(op, nameNode, &computedName))
        return false;
    const char* name = literalName != nullptr ? literalName : computedName.ConvertToChar();

    const LVRUTL_EXPR_HOOKS* hooks = op.scope.hooks;
    if (hooks == nullptr)
        return false;
    LendLevel(op.scope, op.level);
    if (hooks->VariableEvalString != nullptr) {
        ZURUnicodeString text;
        if (!hooks->VariableEvalString(op.scope.ctx, name, &text)) {
            ExprReportEvalError(name);
            return false;
        }
        ExprSetText(result, text);
        return true;
    }
    if (hooks->VariableEval != nullptr) {
        // A computed name may change between evaluations, so the host gets nothing to cache in.
        void** data = literalName != nullptr ? &op.node->data : nullptr;
        return TakeHookValue(op.scope,
                             hooks->VariableEval(op.scope.ctx, name, data, op.scope.chain), result);
    }
    return true;
}

// In type mode a computed name is never formed, so only literal names reach the host.
LVRUTL_EXPR_TYPE VariableType(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level) {
    LVRUTL_EXPR* nameNode = node->args[0];
    ExprEvalNodeType(scope, nameNode, level + 1);
    const char* literalName = LVR::ExprSimpleString(nameNode);
    if (literalName == nullptr || scope.hooks == nullptr || scope.hooks->VariableType == nullptr)
        return LVRUTL_TYPE_UNSET;
    LendLevel(scope, level);
    return scope.hooks->VariableType(scope.ctx, literalName, &node->data);
}

// --- Calls of host and product functions. The library never evaluates their arguments.

bool EvalExternalCall(const ExprOperation& op, LVRUTLExprValue* result) {
    const LVRUTL_EXPR_HOOKS* hooks = op.scope.hooks;
    if (hooks == nullptr)
        return Refuse();
    LendLevel(op.scope, op.level);
    if (hooks->ExternalFunctionEvalString != nullptr) {
        ZURUnicodeString text;
        if (!hooks->ExternalFunctionEvalString(op.scope.ctx, op.node, &text))
            return Refuse();
        ExprSetText(result, text);
        return true;
    }
    if (hooks->ExternalFunctionEval != nullptr) {
        return TakeHookValue(
            op.scope, hooks->ExternalFunctionEval(op.scope.ctx, op.node, &op.node->data), result);
    }
    return Refuse();
}

bool ExternalCallType(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level,
                      LVRUTL_EXPR_TYPE* type) {
    if (scope.hooks == nullptr)
        return Refuse();
    LendLevel(scope, level);
    *type = scope.hooks->ExternalFunctionType != nullptr
                ? scope.hooks->ExternalFunctionType(scope.ctx, node, &node->data)
                : LVRUTL_TYPE_UNSET;
    return true;
}

bool EvalProductCall(const ExprOperation& op, LVRUTLExprValue* result) {
    if (LVR::ProductFunctionEval == nullptr)
        return Refuse();
    LendLevel(op.scope, op.level);
    return TakeHookValue(
        op.scope, LVR::ProductFunctionEval(op.scope.ctx, op.scope.hooks, op.node, &op.node->data),
        result);
}

LVRUTL_EXPR_TYPE ProductCallType(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level) {
    if (LVR::ProductFunctionType == nullptr)
        return LVRUTL_TYPE_UNSET;
    LendLevel(scope, level);
    return LVR::ProductFunctionType(scope.ctx, scope.hooks, node, &node->data);
}

// --- The code table: one row per code, in code order.

constexpr CodeRow kCodes[] = {
    {LVRUTL_OP_EXTERNAL_CALL, kCall, kNothing, kUnset, EvalExternalCall},
    {LVRUTL_OP_PRODUCT_CALL, kCall, kNothing, kUnset, EvalProductCall},
    {LVRUTL_OP_IDENTITY, kOne, kAll, kUnset, EvalIdentity},
    {LVRUTL_OP_NOT, kOne, kAll, kBool, ExprEvalNot},
    {LVRUTL_OP_BITNOT, kOne, kAll, kInt, ExprEvalBitnot},
    {LVRUTL_OP_NEGATE, kOne, kAll, kReal, ExprEvalNegate},
    {LVRUTL_OP_POW, kTwo, kAll, kReal, ExprEvalPow},
    {LVRUTL_OP_MUL, kAtLeastOne, kNothing, kReal, ExprEvalArithmeticChain},
    {LVRUTL_OP_DIV, kTwo, kAll, kReal, ExprEvalDivision},
    {LVRUTL_OP_MOD, kTwo, kAll, kReal, ExprEvalDivision},
    {LVRUTL_OP_ADD, kAtLeastOne, kNothing, kReal, ExprEvalArithmeticChain},
    {LVRUTL_OP_SUB, kTwo, kAll, kReal, ExprEvalSub},
    {LVRUTL_OP_STRCAT, kAtLeastOne, kNothing, kString, ExprEvalStrcat},
    {LVRUTL_OP_SHIFTL, kTwo, kAll, kInt, ExprEvalShift},
    {LVRUTL_OP_SHIFTR, kTwo, kAll, kInt, ExprEvalShift},
    {LVRUTL_OP_LT, kTwo, kAll, kBool, ExprEvalRelational},
    {LVRUTL_OP_GT, kTwo, kAll, kBool, ExprEvalRelational},
    {LVRUTL_OP_LE, kTwo, kAll, kBool, ExprEvalRelational},
    {LVRUTL_OP_GE, kTwo, kAll, kBool, ExprEvalRelational},
    {LVRUTL_OP_EQ, kTwo, kAll, kBool, ExprEvalRelational},
    {LVRUTL_OP_NE, kTwo, kAll, kBool, ExprEvalRelational},
    {LVRUTL_OP_STRLT, kTwo, kAll, kBool, ExprEvalStringRelational},
    {LVRUTL_OP_STRGT, kTwo, kAll, kBool, ExprEvalStringRelational},
    {LVRUTL_OP_STRLE, kTwo, kAll, kBool, ExprEvalStringRelational},
    {LVRUTL_OP_STRGE, kTwo, kAll, kBool, ExprEvalStringRelational},
    {LVRUTL_OP_STREQ, kTwo, kAll, kBool, ExprEvalStringRelational},
    {LVRUTL_OP_STRNE, kTwo, kAll, kBool, ExprEvalStringRelational},
    {LVRUTL_OP_CMP, kTwo, kAll, kInt, ExprEvalThreeWay},
    {LVRUTL_OP_STRCMP, kTwo, kAll, kInt, ExprEvalThreeWay},
    {LVRUTL_OP_STRCMP_NC, kTwo, kAll, kInt, ExprEvalThreeWay},
    {LVRUTL_OP_BITAND, kTwo, kAll, kInt, ExprEvalBitwise},
    {LVRUTL_OP_BITOR, kTwo, kAll, kInt, ExprEvalBitwise},
    {LVRUTL_OP_BITXOR, kTwo, kAll, kInt, ExprEvalBitwise},
    {LVRUTL_OP_AND, kTwo, kFirst, kBool, ExprEvalLogical},
    {LVRUTL_OP_OR, kTwo, kFirst, kBool, ExprEvalLogical},
    {LVRUTL_OP_XOR, kTwo, kAll, kBool, ExprEvalLogical},
    {LVRUTL_OP_IFEXPR, kThree, kFirst, kUnset, ExprEvalConditional},
    {LVRUTL_OP_SIN, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_COS, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_TAN, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_ASIN, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_ACOS, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_ATAN, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_ATAN2, kTwo, kAll, kReal, ExprEvalArcTangent2},
    {LVRUTL_OP_SIND, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_COSD, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_TAND, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_ASIND, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_ACOSD, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_ATAND, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_ATAN2D, kTwo, kAll, kReal, ExprEvalArcTangent2},
    {LVRUTL_OP_RTOD, kOne, kAll, kReal, ExprEvalAngleUnit},
    {LVRUTL_OP_DTOR, kOne, kAll, kReal, ExprEvalAngleUnit},
    {LVRUTL_OP_EXP, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_EXP2, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_EXP10, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_LOG, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_LOG2, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_LOG10, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_INT, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_FRAC, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_FLOOR, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_CEIL, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_NINT, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_REAL, kOne, kAll, kReal, ExprEvalToReal},
    {LVRUTL_OP_STRING, kOne, kAll, kString, ExprEvalToString},
    {LVRUTL_OP_SPRINTF, kTwo, kAll, kString, ExprEvalSprintf},
    {LVRUTL_OP_FORMAT, kTwoOrThree, kAll, kString, ExprEvalFormat},
    {LVRUTL_OP_PI, kNone, kNothing, kReal, ExprEvalConstant},
    {LVRUTL_OP_E, kNone, kNothing, kReal, ExprEvalConstant},
    {LVRUTL_OP_SQRT, kOne, kAll, kReal, ExprEvalMathFunction},
    {LVRUTL_OP_FRANDOM, kNone, kNothing, kReal, ExprEvalRandom},
    {LVRUTL_OP_SRANDOM, kOne, kAll, kReal, ExprEvalRandom},
    {LVRUTL_OP_CPUTIME, kNone, kNothing, kReal, ExprEvalUnreadClock},
    {LVRUTL_OP_ELAPSEDTIME, kNone, kNothing, kReal, ExprEvalUnreadClock},
    {LVRUTL_OP_TIME, kNone, kNothing, kString, ExprEvalTime},
    {LVRUTL_OP_JULIAN_TO_DATE, kOne, kAll, kString, ExprEvalJulianToDate},
    {LVRUTL_OP_DATE_TO_JULIAN, kOne, kAll, kInt, ExprEvalDateToJulian},
    {LVRUTL_OP_CUT, kThree, kAll, kReal, ExprEvalCut},
    {LVRUTL_OP_CUTLO, kTwo, kAll, kReal, ExprEvalCutBound},
    {LVRUTL_OP_CUTHI, kTwo, kAll, kReal, ExprEvalCutBound},
    {LVRUTL_OP_SCALE, kThree, kAll, kReal, ExprEvalScale},
    {static_cast<LVRUTL_EXPR_OP>(82), kRejected, kNothing, kUnset, nullptr},
    {LVRUTL_OP_STRLEN, kOne, kAll, kInt, ExprEvalStrlen},
    {LVRUTL_OP_SYSTEM, kOne, kAll, kInt, ExprEvalSystem},
    {LVRUTL_OP_INDEX, kTwo, kAll, kInt, ExprEvalIndex},
    {LVRUTL_OP_RINDEX, kTwo, kAll, kInt, ExprEvalRindex},
    {LVRUTL_OP_SUBSTR, kThree, kAll, kString, ExprEvalSubstr},
    {LVRUTL_OP_NUMBER_LITERAL, kNone, kNothing, kReal, EvalNumberLiteral},
    {LVRUTL_OP_STRING_LITERAL, kNone, kNothing, kString, EvalStringLiteral},
    // A literal name is read off the child; only a computed one is evaluated.
    {LVRUTL_OP_VAR, kOne, kNothing, kUnset, EvalVariable},
    {LVRUTL_OP_MIN, kAtLeastOne, kNothing, kReal, ExprEvalExtremum},
    {LVRUTL_OP_MAX, kAtLeastOne, kNothing, kReal, ExprEvalExtremum},
    {LVRUTL_OP_ABS, kOne, kAll, kReal, ExprEvalAbs},
    {LVRUTL_OP_CHAR, kOne, kAll, kString, ExprEvalChar},
    {LVRUTL_OP_ICHAR, kOne, kAll, kInt, ExprEvalIchar},
    {LVRUTL_OP_TRIM, kOne, kAll, kString, ExprEvalTrim},
    {LVRUTL_OP_TRIML, kOne, kAll, kString, ExprEvalTrim},
    {LVRUTL_OP_TRIMR, kOne, kAll, kString, ExprEvalTrim},
    {LVRUTL_OP_SIGN, kTwo, kAll, kReal, ExprEvalSign},
    {LVRUTL_OP_SCAN, kTwo, kAll, kInt, ExprEvalScan},
    {LVRUTL_OP_PARSE, kThree, kAll, kString, ExprEvalParse},
    {LVRUTL_OP_RTOG, kOne, kAll, kReal, ExprEvalAngleUnit},
    {LVRUTL_OP_GTOR, kOne, kAll, kReal, ExprEvalAngleUnit},
    {LVRUTL_OP_GTOD, kOne, kAll, kReal, ExprEvalAngleUnit},
    {LVRUTL_OP_DTOG, kOne, kAll, kReal, ExprEvalAngleUnit},
    {LVRUTL_OP_DEGTODMS, kOne, kAll, kReal, ExprEvalPackedAngle},
    {LVRUTL_OP_DMSTODEG, kOne, kAll, kReal, ExprEvalPackedAngle},
    {LVRUTL_OP_INTEGER, kOne, kAll, kInt, ExprEvalToInteger},
    {LVRUTL_OP_INTEGER_LITERAL, kNone, kNothing, kInt, EvalIntegerLiteral},
};

constexpr std::size_t kCodeCount = sizeof(kCodes) / sizeof(kCodes[0]);
static_assert(kCodeCount == LVRUTL_OP_INTEGER_LITERAL + 1, "one row per code");

constexpr bool RowsFollowCodeOrder() {
    for (std::size_t i = 0; i < kCodeCount; ++i) {
        if (static_cast<std::size_t>(kCodes[i].op) != i)
            return false;
    }
    return true;
}
static_assert(RowsFollowCodeOrder(), "row i describes code i");

// --- The two modes.

// The checks that come before the mode matters: the depth, the code, the number of children.
// The code's row, or null after the refusal's report.
const CodeRow* Admit(const ExprEvalScope& scope, const LVRUTL_EXPR* node, int level) {
    if (level > kExprMaxTreeDepth) {
        scope.depth->exceeded = true;
        Refuse();
        return nullptr;
    }
    const auto code = static_cast<std::uint32_t>(node->op);
    if (code >= kCodeCount) {
        Refuse();
        return nullptr;
    }
    const CodeRow& row = kCodes[code];
    const std::size_t children = node->args.size();
    if (children < row.arity.fewest || children > row.arity.most) {
        Refuse();
        return nullptr;
    }
    return &row;
}

bool ComputeValue(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                  int level) {
    const CodeRow* row = Admit(scope, node, level);
    if (row == nullptr)
        return false;
    ExprOperation op(scope, node, level);
    const std::size_t children = node->args.size();
    if (!op.EvaluateOperands(row->upFront < children ? row->upFront : children))
        return false;
    return row->compute(op, result);
}

// Children's types are worked out and then ignored, failures included, except where a code's
// type depends on them.
void TakeChildTypes(const ExprEvalScope& scope, const LVRUTL_EXPR* node, int level) {
    for (LVRUTL_EXPR* child : node->args)
        ExprEvalNodeType(scope, child, level + 1);
}

bool TypeOfCode(const ExprEvalScope& scope, LVRUTL_EXPR* node, const CodeRow& row, int level,
                LVRUTL_EXPR_TYPE* type) {
    switch (node->op) {
        case LVRUTL_OP_IDENTITY:
            *type = ExprEvalNodeType(scope, node->args[0], level + 1);
            return true;
        case LVRUTL_OP_IFEXPR:
            *type = ExprConditionalType(scope, node, level);
            return true;
        case LVRUTL_OP_VAR:
            *type = VariableType(scope, node, level);
            return true;
        case LVRUTL_OP_EXTERNAL_CALL:
            return ExternalCallType(scope, node, level, type);
        case LVRUTL_OP_PRODUCT_CALL:
            *type = ProductCallType(scope, node, level);
            return true;
        default:
            if (!row.arity.childrenIgnored)
                TakeChildTypes(scope, node, level);
            *type = row.type;
            return true;
    }
}

// Type mode for a node at level; *type receives the type on success.
bool WorkOutType(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level, LVRUTL_EXPR_TYPE* type) {
    if (node == nullptr)
        return false;
    const CodeRow* row = Admit(scope, node, level);
    // A refused level fails every node above it, including those that ignore their children's
    // failures in type mode or whose host hook swallowed the failure of a nested evaluation.
    return row != nullptr && TypeOfCode(scope, node, *row, level, type) && !scope.depth->exceeded;
}

// ExprEval's contract for a call from the host, or from a hook in the middle of an evaluation,
// which continues from the level of the node whose hook runs. The depth refusal ends with the
// outermost call.
bool EvaluateForHost(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                     LVRUTLExprValue* result, LVRUTL_EXPR_TYPE* type, LVRUTLExprValue** chain) {
    if (node == nullptr)
        return false;
    ExprEvalDepth& depth = threadDepth;
    const int outer = depth.levels;
    const ExprEvalScope scope{hooks, ctx, chain, &depth};
    LVRUTL_EXPR_TYPE workedOut = LVRUTL_TYPE_UNSET;
    const bool succeeded = result != nullptr ? ExprEvalNode(scope, node, result, outer + 1)
                                             : WorkOutType(scope, node, outer + 1, &workedOut);
    depth.levels = outer;
    if (outer == 0)
        depth.exceeded = false;
    if (type != nullptr) {
        if (!succeeded)
            *type = LVRUTL_TYPE_NULL;
        else
            *type = result != nullptr ? result->type : workedOut;
    }
    return succeeded;
}

// A value from the chain holding node's value, or null (the value back on the chain).
LVRUTLExprValue* EvaluatedValue(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                LVRUTLExprValue** chain) {
    LVRUTLExprValue* value = ExprTakeValue(chain);
    if (EvaluateForHost(hooks, ctx, node, value, nullptr, chain))
        return value;
    ExprReturnValue(value, chain);
    return nullptr;
}

}  // namespace

bool ExprEvalNode(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                  int level) {
    if (node == nullptr)
        return false;
    // A refused level fails every node above it, including those that ignore their children's
    // failures in type mode or whose host hook swallowed the failure of a nested evaluation.
    if (ComputeValue(scope, node, result, level) && !scope.depth->exceeded)
        return true;
    ExprSetNull(result);
    return false;
}

LVRUTL_EXPR_TYPE ExprEvalNodeType(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level) {
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    if (!WorkOutType(scope, node, level, &type))
        return LVRUTL_TYPE_UNSET;
    return type;
}

bool ExprOperation::EvaluateOperands(std::size_t count) {
    if (count >= 1 && !EvaluateOperand(0, &a))
        return false;
    if (count >= 2 && !EvaluateOperand(1, &b))
        return false;
    return count < 3 || EvaluateOperand(2, &c);
}

bool ExprOperation::EvaluateOperand(std::size_t i, LVRUTLExprValue** operand) {
    *operand = ExprTakeValue(scope.chain);
    return Evaluate(node->args[i], *operand);
}

void ExprReportEvalError(const char* subject) {
    const ZURUnicodeString none;
    LVRUTLMessage::LVRMessageHandler(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR, none, none,
                                     ZURUnicodeString(subject), none, none, none);
}

bool ExprMathErrorReported(const char* name) {
    if (errno == 0)
        return false;
    ExprReportEvalError(name);
    return true;
}

}  // namespace lvrutl::internal

namespace in = lvrutl::internal;

bool LVRUTLExpression::ExprEval(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                LVRUTLExprValue* result, LVRUTL_EXPR_TYPE* type,
                                LVRUTLExprValue** chain) {
    return in::EvaluateForHost(hooks, ctx, node, result, type, chain);
}

LVRUTLExprValue* LVRUTLExpression::ExprEvalValue(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                 LVRUTL_EXPR* node, LVRUTLExprValue** chain) {
    return in::EvaluatedValue(hooks, ctx, node, chain);
}

LVRUTL_EXPR_TYPE LVRUTLExpression::ExprEvalType(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                LVRUTL_EXPR* node, LVRUTLExprValue** chain) {
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    if (!in::EvaluateForHost(hooks, ctx, node, nullptr, &type, chain))
        return LVRUTL_TYPE_UNSET;
    return type;
}

bool LVRUTLExpression::ExprEvalBool(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                    bool* out, LVRUTLExprValue** chain) {
    LVRUTLExprValue* value = in::EvaluatedValue(hooks, ctx, node, chain);
    if (value == nullptr)
        return false;
    *out = in::ExprBoolOf(value);
    in::ExprReturnValue(value, chain);
    return true;
}

bool LVRUTLExpression::ExprEvalInt(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node, int* out,
                                   LVRUTLExprValue** chain) {
    LVRUTLExprValue* value = in::EvaluatedValue(hooks, ctx, node, chain);
    if (value == nullptr)
        return false;
    *out = in::ExprIntOf(value);
    in::ExprReturnValue(value, chain);
    return true;
}

bool LVRUTLExpression::ExprEvalReal(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                    double* out, LVRUTLExprValue** chain) {
    LVRUTLExprValue* value = in::EvaluatedValue(hooks, ctx, node, chain);
    if (value == nullptr)
        return false;
    *out = in::ExprRealOf(value);
    in::ExprReturnValue(value, chain);
    return true;
}

bool LVRUTLExpression::ExprEvalString(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                      ZURUnicodeString& out, LVRUTLExprValue** chain) {
    LVRUTLExprValue* value = in::EvaluatedValue(hooks, ctx, node, chain);
    if (value == nullptr)
        return false;
    out = in::ExprTextOf(value);
    in::ExprReturnValue(value, chain);
    return true;
}
