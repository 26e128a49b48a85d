#include "LVRUTLCommon/expression/internal/ExprEvalInternal.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprFunctionTable.h"
#include "LVRUTLCommon/expression/internal/ExprKernels.h"
#include "LVRUTLCommon/expression/internal/ExprNumericFunctions.h"
#include "LVRUTLCommon/expression/internal/ExprOperators.h"
#include "LVRUTLCommon/expression/internal/ExprStep.h"
#include "LVRUTLCommon/expression/internal/ExprStringFunctions.h"
#include "LVRUTLCommon/expression/internal/ExprSystemFunctions.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"
#include "LVRUTLCommon/platform/internal/ThreadSlot.h"

#include <cstddef>
#include <cstdint>

namespace lvrutl::internal {
namespace {

using LVR = LVRUTLExpression;

bool Refuse(ExprReason reason) {
    ExprReportError(reason, "");
    return false;
}

bool RefuseUnavailable() {
    return Refuse(LVRUTLMessage::LVRMESSAGE_REASON_FUNCTION_UNAVAILABLE);
}

// Before a node at level calls a hook or product function: an evaluation that the host starts
// from there continues one level below it.
void LendLevel(const ExprEvalScope& scope, int level) {
    scope.depth->levels = level;
}

// Takes over a value that a hook or product function returned: its content moves into result,
// and the record, left empty, goes back to the chain. A null value is the hook's failure, which
// it has reported if it wished.
bool TakeHookValue(const ExprEvalScope& scope, LVRUTLExprValue* value, LVRUTLExprValue* result) {
    if (value == nullptr)
        return false;
    ExprMoveValue(result, value);
    ExprReturnValue(value, scope.chain);
    return true;
}

// A handler that receives its operands evaluated, as the computation of its code: the first
// upFront children (no more than the node has) into scratch values, then the handler.
template <std::size_t upFront, ExprValueOperation handler>
bool WithOperands(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                  int level) {
    ExprOperation op(scope, node, level);
    const std::size_t children = node->args.size();
    return op.EvaluateOperands(upFront < children ? upFront : children) && handler(op, result);
}

constexpr std::size_t kNothing = 0;
constexpr std::size_t kFirst = 1;
constexpr std::size_t kAll = 3;

// A numeric code whose count operands (its children, as the row's count allows) are read as
// reals up front, then computed by operation.
template <std::size_t count, ExprRealOperation operation>
bool WithRealOperands(const ExprEvalScope& scope, LVRUTL_EXPR* node, double* out, int level) {
    double x[count > 0 ? count : 1] = {};
    return ExprEvalOperands(scope, node, level, count, x) && operation(node->op, x, out);
}

// A numeric code's value: its real.
template <ExprRealComputation computeReal>
bool ValueOfReal(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                 int level) {
    double r = 0.0;
    if (!computeReal(scope, node, &r, level))
        return false;
    ExprSetReal(result, r);
    return true;
}

// Any other code's real: its value in a record from the chain, read by the conversion table.
bool RealOfValue(const ExprEvalScope& scope, LVRUTL_EXPR* node, double* out, int level) {
    LVRUTLExprValue* value = ExprTakeValue(scope.chain);
    const bool computed = kExprCodes[node->op].compute(scope, node, value, level);
    if (computed)
        *out = ExprRealOf(value);
    ExprReturnValue(value, scope.chain);
    return computed;
}

// --- Leaves and the identity.

// The literal's own string, NUL bytes included, copied without a temporary.
bool EvalStringLiteral(const ExprEvalScope& /*scope*/, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                       int /*level*/) {
    if (node->value.string == nullptr) {
        ExprSetEmptyText(result);
        return true;
    }
    ExprSetText(result, *node->value.string);
    return true;
}

bool EvalIdentity(const ExprOperation& op, LVRUTLExprValue* result) {
    ExprCopyValue(result, op.a());
    return true;
}

// --- Variables.

// A literal name's text, read off its string literal as ExprSimpleString reads it; null when the
// name is computed.
const char* LiteralName(const LVRUTL_EXPR* nameNode) {
    if (nameNode == nullptr || nameNode->op != LVRUTL_OP_STRING_LITERAL ||
        nameNode->value.string == nullptr)
        return nullptr;
    return nameNode->value.string->ConvertToChar();
}

// Where the value that the hooks give a variable goes: into a value record, or read as a real.
struct IntoValue {
    LVRUTLExprValue* result;

    void Nothing() const {}
    void Text(ZURUnicodeString* text) const { ExprSetTakenText(result, text); }
    bool Value(const ExprEvalScope& scope, LVRUTLExprValue* value) const {
        return TakeHookValue(scope, value, result);
    }
};

struct IntoReal {
    double* out;

    // No value hook leaves the record that receives the value as the chain gave it.
    void Nothing() const { *out = 0.0; }
    void Text(ZURUnicodeString* text) const {
        *out = ExprRealOfText(*text);
        ExprGiveText(text);
    }
    bool Value(const ExprEvalScope& scope, LVRUTLExprValue* value) const {
        if (value == nullptr)
            return false;
        *out = ExprRealOf(value);
        ExprReturnValue(value, scope.chain);
        return true;
    }
};

// Out of line, like the computed name below, so that the common path keeps a small frame.
template <typename Into>
[[gnu::noinline]] bool AskVariableText(const ExprEvalScope& scope, const char* name, Into into) {
    ZURUnicodeString* text = ExprTakeText();
    if (!scope.hooks->VariableEvalString(scope.ctx, name, text)) {
        ExprGiveText(text);
        ExprReportError(LVRUTLMessage::LVRMESSAGE_REASON_UNKNOWN_VARIABLE, name);
        return false;
    }
    into.Text(text);
    return true;
}

// The hooks' value of the variable called name, for a var node at level. data is the node's data
// word for a literal name; a computed name may change between evaluations, so the host gets
// nothing to cache in.
template <typename Into>
bool AskVariable(const ExprEvalScope& scope, const char* name, void** data, Into into, int level) {
    const LVRUTL_EXPR_HOOKS* hooks = scope.hooks;
    if (hooks == nullptr)
        return false;
    LendLevel(scope, level);
    if (hooks->VariableEvalString != nullptr)
        return AskVariableText(scope, name, into);
    if (hooks->VariableEval == nullptr) {
        into.Nothing();
        return true;
    }
    return into.Value(scope, hooks->VariableEval(scope.ctx, name, data, scope.chain));
}

IntoValue IntoFor(LVRUTLExprValue* result) {
    return IntoValue{result};
}

IntoReal IntoFor(double* out) {
    return IntoReal{out};
}

// The variable whose name is the value of nameNode, the child of a var node at level, as text.
// Out of line, so that the common path keeps a small frame.
template <typename Into>
[[gnu::noinline]] bool AskComputedVariable(const ExprEvalScope& scope, LVRUTL_EXPR* nameNode,
                                           Into into, int level) {
    ZURUnicodeString name;
    {
        ExprScratch value(scope, level + 1);
        if (!value.Eval(nameNode))
            return false;
        name = ExprTextOf(value.value());
    }
    return AskVariable(scope, name.ConvertToChar(), nullptr, into, level);
}

// A literal name is read off the child; only a computed one is evaluated.
template <typename Out>
bool EvalVariable(const ExprEvalScope& scope, LVRUTL_EXPR* node, Out out, int level) {
    LVRUTL_EXPR* nameNode = node->args[0];
    const char* literalName = LiteralName(nameNode);
    if (literalName == nullptr)
        return AskComputedVariable(scope, nameNode, IntoFor(out), level);
    return AskVariable(scope, literalName, &node->data, IntoFor(out), level);
}

// In type mode a computed name is never formed, so only literal names reach the host.
LVRUTL_EXPR_TYPE VariableType(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level) {
    LVRUTL_EXPR* nameNode = node->args[0];
    ExprEvalNodeType(scope, nameNode, level + 1);
    const char* literalName = LiteralName(nameNode);
    if (literalName == nullptr || scope.hooks == nullptr || scope.hooks->VariableType == nullptr)
        return LVRUTL_TYPE_UNSET;
    LendLevel(scope, level);
    return scope.hooks->VariableType(scope.ctx, literalName, &node->data);
}

// --- Calls of host and product functions. The library never evaluates their arguments.

bool EvalExternalCall(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                      int level) {
    const LVRUTL_EXPR_HOOKS* hooks = scope.hooks;
    if (hooks == nullptr)
        return RefuseUnavailable();
    LendLevel(scope, level);
    if (hooks->ExternalFunctionEvalString != nullptr) {
        ZURUnicodeString* text = ExprTakeText();
        if (!hooks->ExternalFunctionEvalString(scope.ctx, node, text)) {
            ExprGiveText(text);
            return Refuse(LVRUTLMessage::LVRMESSAGE_REASON_FUNCTION_FAILED);
        }
        ExprSetTakenText(result, text);
        return true;
    }
    if (hooks->ExternalFunctionEval != nullptr)
        return TakeHookValue(scope, hooks->ExternalFunctionEval(scope.ctx, node, &node->data),
                             result);
    return RefuseUnavailable();
}

bool ExternalCallType(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level,
                      LVRUTL_EXPR_TYPE* type) {
    if (scope.hooks == nullptr)
        return RefuseUnavailable();
    LendLevel(scope, level);
    *type = scope.hooks->ExternalFunctionType != nullptr
                ? scope.hooks->ExternalFunctionType(scope.ctx, node, &node->data)
                : LVRUTL_TYPE_UNSET;
    return true;
}

bool EvalProductCall(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                     int level) {
    if (LVR::ProductFunctionEval == nullptr)
        return RefuseUnavailable();
    LendLevel(scope, level);
    return TakeHookValue(scope, LVR::ProductFunctionEval(scope.ctx, scope.hooks, node, &node->data),
                         result);
}

LVRUTL_EXPR_TYPE ProductCallType(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level) {
    if (LVR::ProductFunctionType == nullptr)
        return LVRUTL_TYPE_UNSET;
    LendLevel(scope, level);
    return LVR::ProductFunctionType(scope.ctx, scope.hooks, node, &node->data);
}

// --- The code table.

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
constexpr Arity kRejected{kAnyNumber, kAnyNumber, false};  // no count fits: no such code

constexpr LVRUTL_EXPR_TYPE kUnset = LVRUTL_TYPE_UNSET;
constexpr LVRUTL_EXPR_TYPE kBool = LVRUTL_TYPE_BOOL;
constexpr LVRUTL_EXPR_TYPE kInt = LVRUTL_TYPE_INT;
constexpr LVRUTL_EXPR_TYPE kReal = LVRUTL_TYPE_REAL;
constexpr LVRUTL_EXPR_TYPE kString = LVRUTL_TYPE_STRING;

constexpr ExprCodeRow Row(LVRUTL_EXPR_OP op, Arity arity, LVRUTL_EXPR_TYPE type,
                          ExprComputation compute, ExprRealComputation computeReal = RealOfValue) {
    const std::size_t extra = arity.most - arity.fewest;
    return {op,          arity.fewest, extra,   arity.childrenIgnored, type, compute,
            computeReal, nullptr,      nullptr, LVRUTL_TYPE_NULL};
}

// A numeric code, whose value is the real it computes.
template <ExprRealComputation computeReal>
constexpr ExprCodeRow RealRow(LVRUTL_EXPR_OP op, Arity arity) {
    return Row(op, arity, kReal, ValueOfReal<computeReal>, computeReal);
}

// A numeric code that reads its children as reals up front (as many as arity takes, none for a
// code whose children are ignored), which compiled programs compute by the same operation.
template <ExprRealOperation operation>
constexpr ExprCodeRow RealRow(LVRUTL_EXPR_OP op, Arity arity) {
    ExprCodeRow row = arity.childrenIgnored ? RealRow<WithRealOperands<0, operation>>(op, arity)
                      : arity.fewest == 1   ? RealRow<WithRealOperands<1, operation>>(op, arity)
                      : arity.fewest == 2   ? RealRow<WithRealOperands<2, operation>>(op, arity)
                                            : RealRow<WithRealOperands<3, operation>>(op, arity);
    row.realOperation = operation;
    row.reads = kReal;
    return row;
}

// A code of a numeric type whose handler takes every operand up front, numbers read as reads,
// which compiled programs call on the same operands.
template <ExprValueOperation handler>
constexpr ExprCodeRow NumberRow(LVRUTL_EXPR_OP op, Arity arity, LVRUTL_EXPR_TYPE type,
                                LVRUTL_EXPR_TYPE reads) {
    ExprCodeRow row = Row(op, arity, type, WithOperands<kAll, handler>);
    row.valueOperation = handler;
    row.reads = reads;
    return row;
}

}  // namespace

extern constexpr ExprCodeRow kExprCodes[kExprCodeCount] = {
    Row(LVRUTL_OP_EXTERNAL_CALL, kCall, kUnset, EvalExternalCall),
    Row(LVRUTL_OP_PRODUCT_CALL, kCall, kUnset, EvalProductCall),
    Row(LVRUTL_OP_IDENTITY, kOne, kUnset, WithOperands<kAll, EvalIdentity>),
    NumberRow<ExprEvalNot>(LVRUTL_OP_NOT, kOne, kBool, kBool),
    NumberRow<ExprEvalBitnot>(LVRUTL_OP_BITNOT, kOne, kInt, kInt),
    RealRow<ExprEvalNegate>(LVRUTL_OP_NEGATE, kOne),
    RealRow<ExprEvalPow>(LVRUTL_OP_POW, kTwo),
    RealRow<ExprEvalChain<ExprProduct>>(LVRUTL_OP_MUL, kAtLeastOne),
    RealRow<ExprEvalDivision>(LVRUTL_OP_DIV, kTwo),
    RealRow<ExprEvalDivision>(LVRUTL_OP_MOD, kTwo),
    RealRow<ExprEvalChain<ExprSum>>(LVRUTL_OP_ADD, kAtLeastOne),
    RealRow<ExprEvalSub>(LVRUTL_OP_SUB, kTwo),
    Row(LVRUTL_OP_STRCAT, kAtLeastOne, kString, ExprEvalStrcat),
    NumberRow<ExprEvalShift>(LVRUTL_OP_SHIFTL, kTwo, kInt, kInt),
    NumberRow<ExprEvalShift>(LVRUTL_OP_SHIFTR, kTwo, kInt, kInt),
    NumberRow<ExprEvalRelational>(LVRUTL_OP_LT, kTwo, kBool, kUnset),
    NumberRow<ExprEvalRelational>(LVRUTL_OP_GT, kTwo, kBool, kUnset),
    NumberRow<ExprEvalRelational>(LVRUTL_OP_LE, kTwo, kBool, kUnset),
    NumberRow<ExprEvalRelational>(LVRUTL_OP_GE, kTwo, kBool, kUnset),
    NumberRow<ExprEvalRelational>(LVRUTL_OP_EQ, kTwo, kBool, kUnset),
    NumberRow<ExprEvalRelational>(LVRUTL_OP_NE, kTwo, kBool, kUnset),
    Row(LVRUTL_OP_STRLT, kTwo, kBool, WithOperands<kAll, ExprEvalStringRelational>),
    Row(LVRUTL_OP_STRGT, kTwo, kBool, WithOperands<kAll, ExprEvalStringRelational>),
    Row(LVRUTL_OP_STRLE, kTwo, kBool, WithOperands<kAll, ExprEvalStringRelational>),
    Row(LVRUTL_OP_STRGE, kTwo, kBool, WithOperands<kAll, ExprEvalStringRelational>),
    Row(LVRUTL_OP_STREQ, kTwo, kBool, WithOperands<kAll, ExprEvalStringRelational>),
    Row(LVRUTL_OP_STRNE, kTwo, kBool, WithOperands<kAll, ExprEvalStringRelational>),
    NumberRow<ExprEvalThreeWay>(LVRUTL_OP_CMP, kTwo, kInt, kUnset),
    Row(LVRUTL_OP_STRCMP, kTwo, kInt, WithOperands<kAll, ExprEvalThreeWay>),
    Row(LVRUTL_OP_STRCMP_NC, kTwo, kInt, WithOperands<kAll, ExprEvalThreeWay>),
    NumberRow<ExprEvalBitwise>(LVRUTL_OP_BITAND, kTwo, kInt, kInt),
    NumberRow<ExprEvalBitwise>(LVRUTL_OP_BITOR, kTwo, kInt, kInt),
    NumberRow<ExprEvalBitwise>(LVRUTL_OP_BITXOR, kTwo, kInt, kInt),
    Row(LVRUTL_OP_AND, kTwo, kBool, WithOperands<kFirst, ExprEvalLogical>),
    Row(LVRUTL_OP_OR, kTwo, kBool, WithOperands<kFirst, ExprEvalLogical>),
    NumberRow<ExprEvalLogical>(LVRUTL_OP_XOR, kTwo, kBool, kBool),
    Row(LVRUTL_OP_IFEXPR, kThree, kUnset, ExprEvalConditional, ExprEvalConditional),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_SIN, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_COS, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_TAN, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_ASIN, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_ACOS, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_ATAN, kOne),
    RealRow<ExprEvalArcTangent2>(LVRUTL_OP_ATAN2, kTwo),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_SIND, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_COSD, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_TAND, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_ASIND, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_ACOSD, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_ATAND, kOne),
    RealRow<ExprEvalArcTangent2>(LVRUTL_OP_ATAN2D, kTwo),
    RealRow<ExprEvalAngleUnit>(LVRUTL_OP_RTOD, kOne),
    RealRow<ExprEvalAngleUnit>(LVRUTL_OP_DTOR, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_EXP, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_EXP2, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_EXP10, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_LOG, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_LOG2, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_LOG10, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_INT, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_FRAC, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_FLOOR, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_CEIL, kOne),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_NINT, kOne),
    RealRow<ExprEvalToReal>(LVRUTL_OP_REAL, kOne),
    Row(LVRUTL_OP_STRING, kOne, kString, WithOperands<kAll, ExprEvalToString>),
    Row(LVRUTL_OP_SPRINTF, kTwo, kString, WithOperands<kAll, ExprEvalSprintf>),
    Row(LVRUTL_OP_FORMAT, kTwoOrThree, kString, ExprEvalFormat),
    RealRow<ExprEvalConstant>(LVRUTL_OP_PI, kNone),
    RealRow<ExprEvalConstant>(LVRUTL_OP_E, kNone),
    RealRow<ExprEvalMathFunction>(LVRUTL_OP_SQRT, kOne),
    Row(LVRUTL_OP_FRANDOM, kNone, kReal, WithOperands<kNothing, ExprEvalRandom>),
    Row(LVRUTL_OP_SRANDOM, kOne, kReal, WithOperands<kAll, ExprEvalRandom>),
    Row(LVRUTL_OP_CPUTIME, kNone, kReal, WithOperands<kNothing, ExprEvalUnreadClock>),
    Row(LVRUTL_OP_ELAPSEDTIME, kNone, kReal, WithOperands<kNothing, ExprEvalUnreadClock>),
    Row(LVRUTL_OP_TIME, kNone, kString, WithOperands<kNothing, ExprEvalTime>),
    Row(LVRUTL_OP_JULIAN_TO_DATE, kOne, kString, WithOperands<kAll, ExprEvalJulianToDate>),
    Row(LVRUTL_OP_DATE_TO_JULIAN, kOne, kInt, WithOperands<kAll, ExprEvalDateToJulian>),
    RealRow<ExprEvalCut>(LVRUTL_OP_CUT, kThree),
    RealRow<ExprEvalCutBound>(LVRUTL_OP_CUTLO, kTwo),
    RealRow<ExprEvalCutBound>(LVRUTL_OP_CUTHI, kTwo),
    RealRow<ExprEvalScale>(LVRUTL_OP_SCALE, kThree),
    Row(static_cast<LVRUTL_EXPR_OP>(82), kRejected, kUnset, nullptr),
    Row(LVRUTL_OP_STRLEN, kOne, kInt, WithOperands<kAll, ExprEvalStrlen>),
    Row(LVRUTL_OP_SYSTEM, kOne, kInt, WithOperands<kAll, ExprEvalSystem>),
    Row(LVRUTL_OP_INDEX, kTwo, kInt, WithOperands<kAll, ExprEvalIndex>),
    Row(LVRUTL_OP_RINDEX, kTwo, kInt, WithOperands<kAll, ExprEvalRindex>),
    Row(LVRUTL_OP_SUBSTR, kThree, kString, WithOperands<kAll, ExprEvalSubstr>),
    Row(LVRUTL_OP_NUMBER_LITERAL, kNone, kReal, nullptr),
    Row(LVRUTL_OP_STRING_LITERAL, kNone, kString, EvalStringLiteral),
    Row(LVRUTL_OP_VAR, kOne, kUnset, EvalVariable, EvalVariable),
    RealRow<ExprEvalChain<ExprMinStep>>(LVRUTL_OP_MIN, kAtLeastOne),
    RealRow<ExprEvalChain<ExprMaxStep>>(LVRUTL_OP_MAX, kAtLeastOne),
    RealRow<ExprEvalAbs>(LVRUTL_OP_ABS, kOne),
    Row(LVRUTL_OP_CHAR, kOne, kString, WithOperands<kAll, ExprEvalChar>),
    Row(LVRUTL_OP_ICHAR, kOne, kInt, WithOperands<kAll, ExprEvalIchar>),
    Row(LVRUTL_OP_TRIM, kOne, kString, WithOperands<kAll, ExprEvalTrim>),
    Row(LVRUTL_OP_TRIML, kOne, kString, WithOperands<kAll, ExprEvalTrim>),
    Row(LVRUTL_OP_TRIMR, kOne, kString, WithOperands<kAll, ExprEvalTrim>),
    RealRow<ExprEvalSign>(LVRUTL_OP_SIGN, kTwo),
    Row(LVRUTL_OP_SCAN, kTwo, kInt, WithOperands<kAll, ExprEvalScan>),
    Row(LVRUTL_OP_PARSE, kThree, kString, WithOperands<kAll, ExprEvalParse>),
    RealRow<ExprEvalAngleUnit>(LVRUTL_OP_RTOG, kOne),
    RealRow<ExprEvalAngleUnit>(LVRUTL_OP_GTOR, kOne),
    RealRow<ExprEvalAngleUnit>(LVRUTL_OP_GTOD, kOne),
    RealRow<ExprEvalAngleUnit>(LVRUTL_OP_DTOG, kOne),
    RealRow<ExprEvalPackedAngle>(LVRUTL_OP_DEGTODMS, kOne),
    RealRow<ExprEvalPackedAngle>(LVRUTL_OP_DMSTODEG, kOne),
    NumberRow<ExprEvalToInteger>(LVRUTL_OP_INTEGER, kOne, kInt, kInt),
    Row(LVRUTL_OP_INTEGER_LITERAL, kNone, kInt, nullptr),
};

bool ExprReadsChildrenAsReals(LVRUTL_EXPR_OP op) {
    const auto code = static_cast<std::uint32_t>(op);
    if (code >= kExprCodeCount)
        return false;
    // A numeric row computes from reals; every other row reads its children as values.
    const ExprCodeRow& row = kExprCodes[code];
    return row.type == kReal && row.computeReal != RealOfValue;
}

namespace {

constexpr bool RowsFollowCodeOrder() {
    for (std::size_t i = 0; i < kExprCodeCount; ++i) {
        if (static_cast<std::size_t>(kExprCodes[i].op) != i)
            return false;
    }
    return true;
}
static_assert(RowsFollowCodeOrder(), "row i describes code i");

// The parser checks a call's arguments against the function table and the evaluator a node's
// children against this one, so the two must agree on every built-in: the same bounds, and none
// taken where children are ignored.
constexpr bool BoundsFollowTheFunctionTable() {
    for (const ExprFunctionRow& function : kExprFunctionRows) {
        const ExprCodeRow& row = kExprCodes[function.op];
        if (row.childrenIgnored) {
            if (function.minArgs != 0 || function.maxArgs != 0)
                return false;
            continue;
        }
        const auto fewest = static_cast<std::size_t>(function.minArgs);
        const std::size_t most = function.maxArgs == kExprNoArgLimit
                                     ? kAnyNumber
                                     : static_cast<std::size_t>(function.maxArgs);
        if (row.fewestChildren != fewest || row.extraChildren != most - fewest)
            return false;
    }
    return true;
}
static_assert(BoundsFollowTheFunctionTable(), "each built-in has one set of argument bounds");

// Compiled programs hold every value as a double, so a code that they compute by its handler has
// a numeric type and numeric operands. A code that they compute in line by a kernel is redone by
// the handler of its row when a record must be answered with the walker's reports: the numeric
// kernels by the handler on reals, the relations and not by the one on values. A handler's
// address is no constant expression under every build (the sanitizers'), so the check reads the
// reading that the builders above set beside it.
constexpr bool CompiledColumnsFitTheRows() {
    for (const ExprCodeRow& row : kExprCodes) {
        const bool onReals = row.reads == kReal;
        const bool onValues = row.reads == kBool || row.reads == kInt || row.reads == kUnset;
        if ((onReals && row.type != kReal) || (onValues && !ExprIsNumberType(row.type)))
            return false;
        const ExprStep step = ExprInLineStepOf(row.op, ExprStep::kWalk);
        if (step == ExprStep::kWalk)
            continue;
        const bool relationOrNot = ExprIsRelationStep(step) || step == ExprStep::kNot;
        if (relationOrNot ? !onValues : !onReals)
            return false;
    }
    return true;
}
static_assert(CompiledColumnsFitTheRows(), "compiled programs compute each code by its own row");

// --- Type mode.

// Children's types are worked out and then ignored, failures included, except where a code's
// type depends on them.
void TakeChildTypes(const ExprEvalScope& scope, const LVRUTL_EXPR* node, int level) {
    for (LVRUTL_EXPR* child : node->args)
        ExprEvalNodeType(scope, child, level + 1);
}

bool TypeOfCode(const ExprEvalScope& scope, LVRUTL_EXPR* node, const ExprCodeRow& row, int level,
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
            if (!row.childrenIgnored)
                TakeChildTypes(scope, node, level);
            *type = row.type;
            return true;
    }
}

}  // namespace

// The checks of value mode come first.
bool ExprWorkOutType(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level,
                     LVRUTL_EXPR_TYPE* type) {
    if (node == nullptr)
        return false;
    const ExprCodeRow* row = ExprRowToCompute(scope, node, level);
    // A refused level fails every node above it, including those that ignore their children's
    // failures in type mode.
    return row != nullptr && TypeOfCode(scope, node, *row, level, type) && !scope.depth->exceeded;
}

namespace {

// --- From the host.

// ExprEval's contract for a call from the host, or from a hook in the middle of an evaluation,
// which continues from the level of the node whose hook runs: evaluate(scope, level) walks the
// tree from its root at that level. The depth refusal ends with the outermost call.
template <typename Evaluate>
bool EvaluateFromHost(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTLExprValue** chain,
                      Evaluate evaluate) {
    // Every nested evaluation on a thread, re-entrant ones included, shares the thread's depth.
    ExprEvalDepth& depth = ThreadSlot<ExprEvalDepth>();
    const int outer = depth.levels;
    const ExprEvalScope scope{hooks, ctx, chain, &depth};
    const bool succeeded = evaluate(scope, outer + 1);
    depth.levels = outer;
    if (outer == 0)
        depth.exceeded = false;
    return succeeded;
}

bool EvaluateForHost(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                     LVRUTLExprValue* result, LVRUTL_EXPR_TYPE* type, LVRUTLExprValue** chain) {
    if (node == nullptr)
        return false;
    LVRUTL_EXPR_TYPE workedOut = LVRUTL_TYPE_UNSET;
    const bool succeeded =
        EvaluateFromHost(hooks, ctx, chain, [&](const ExprEvalScope& scope, int level) {
            return result != nullptr ? ExprEvalNode(scope, node, result, level)
                                     : ExprWorkOutType(scope, node, level, &workedOut);
        });
    if (type != nullptr) {
        if (!succeeded)
            *type = LVRUTL_TYPE_NULL;
        else
            *type = result != nullptr ? result->type : workedOut;
    }
    return succeeded;
}

// node's value read as a real, into *out; *out untouched on failure.
bool EvaluateRealForHost(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node, double* out,
                         LVRUTLExprValue** chain) {
    if (node == nullptr)
        return false;
    double r = 0.0;
    if (!EvaluateFromHost(hooks, ctx, chain, [&](const ExprEvalScope& scope, int level) {
            return ExprEvalNode(scope, node, &r, level);
        }))
        return false;
    *out = r;
    return true;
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

// The typed entry points: node's value handed to store, then the value back on the chain; out
// untouched on failure.
template <typename Store>
bool EvaluateInto(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node, LVRUTLExprValue** chain,
                  Store store) {
    LVRUTLExprValue* value = EvaluatedValue(hooks, ctx, node, chain);
    if (value == nullptr)
        return false;
    store(value);
    ExprReturnValue(value, chain);
    return true;
}

}  // namespace

const ExprCodeRow* ExprRefuseTooDeep(const ExprEvalScope& scope) {
    scope.depth->exceeded = true;
    ExprReportError(LVRUTLMessage::LVRMESSAGE_REASON_TOO_DEEP, "");
    return nullptr;
}

const ExprCodeRow* ExprRefuseCode() {
    ExprReportError(LVRUTLMessage::LVRMESSAGE_REASON_MALFORMED_TREE, "");
    return nullptr;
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
    return in::EvaluateInto(hooks, ctx, node, chain,
                            [out](LVRUTLExprValue* value) { *out = in::ExprBoolOf(value); });
}

bool LVRUTLExpression::ExprEvalInt(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node, int* out,
                                   LVRUTLExprValue** chain) {
    return in::EvaluateInto(hooks, ctx, node, chain,
                            [out](LVRUTLExprValue* value) { *out = in::ExprIntOf(value); });
}

bool LVRUTLExpression::ExprEvalReal(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                    double* out, LVRUTLExprValue** chain) {
    return in::EvaluateRealForHost(hooks, ctx, node, out, chain);
}

bool LVRUTLExpression::ExprEvalString(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                      ZURUnicodeString& out, LVRUTLExprValue** chain) {
    // Into out's own string, whose room serves again.
    return in::EvaluateInto(hooks, ctx, node, chain,
                            [&out](LVRUTLExprValue* value) { in::ExprAssignText(value, out); });
}
