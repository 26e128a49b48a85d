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
#include <initializer_list>

namespace lvrutl::internal {
namespace {

using LVR = LVRUTLExpression;

// How many children a code takes.
enum class Family : std::uint8_t {
    Rejected,    // no such code
    None,        // children not counted and ignored
    One,         // exactly one
    Two,         // exactly two
    Three,       // exactly three
    TwoOrThree,  // two or three
    AtLeastOne,  // one or more, evaluated one at a time by the handler
    Call,        // not counted: the host's or product function reads them
};

// The children that value mode evaluates before the code's handler runs.
enum class UpFront : std::uint8_t { Nothing, First, All };

struct CodeRow {
    LVRUTL_EXPR_OP op;
    Family family;
    UpFront upFront;
    LVRUTL_EXPR_TYPE type;  // the fixed result type; UNSET where hooks or branches decide
};

constexpr LVRUTL_EXPR_TYPE kUnset = LVRUTL_TYPE_UNSET;
constexpr LVRUTL_EXPR_TYPE kBool = LVRUTL_TYPE_BOOL;
constexpr LVRUTL_EXPR_TYPE kInt = LVRUTL_TYPE_INT;
constexpr LVRUTL_EXPR_TYPE kReal = LVRUTL_TYPE_REAL;
constexpr LVRUTL_EXPR_TYPE kString = LVRUTL_TYPE_STRING;

// One row per code, in code order.
constexpr CodeRow kCodes[] = {
    {LVRUTL_OP_EXTERNAL_CALL, Family::Call, UpFront::Nothing, kUnset},
    {LVRUTL_OP_PRODUCT_CALL, Family::Call, UpFront::Nothing, kUnset},
    {LVRUTL_OP_IDENTITY, Family::One, UpFront::All, kUnset},
    {LVRUTL_OP_NOT, Family::One, UpFront::All, kBool},
    {LVRUTL_OP_BITNOT, Family::One, UpFront::All, kInt},
    {LVRUTL_OP_NEGATE, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_POW, Family::Two, UpFront::All, kReal},
    {LVRUTL_OP_MUL, Family::AtLeastOne, UpFront::Nothing, kReal},
    {LVRUTL_OP_DIV, Family::Two, UpFront::All, kReal},
    {LVRUTL_OP_MOD, Family::Two, UpFront::All, kReal},
    {LVRUTL_OP_ADD, Family::AtLeastOne, UpFront::Nothing, kReal},
    {LVRUTL_OP_SUB, Family::Two, UpFront::All, kReal},
    {LVRUTL_OP_STRCAT, Family::AtLeastOne, UpFront::Nothing, kString},
    {LVRUTL_OP_SHIFTL, Family::Two, UpFront::All, kInt},
    {LVRUTL_OP_SHIFTR, Family::Two, UpFront::All, kInt},
    {LVRUTL_OP_LT, Family::Two, UpFront::All, kBool},
    {LVRUTL_OP_GT, Family::Two, UpFront::All, kBool},
    {LVRUTL_OP_LE, Family::Two, UpFront::All, kBool},
    {LVRUTL_OP_GE, Family::Two, UpFront::All, kBool},
    {LVRUTL_OP_EQ, Family::Two, UpFront::All, kBool},
    {LVRUTL_OP_NE, Family::Two, UpFront::All, kBool},
    {LVRUTL_OP_STRLT, Family::Two, UpFront::All, kBool},
    {LVRUTL_OP_STRGT, Family::Two, UpFront::All, kBool},
    {LVRUTL_OP_STRLE, Family::Two, UpFront::All, kBool},
    {LVRUTL_OP_STRGE, Family::Two, UpFront::All, kBool},
    {LVRUTL_OP_STREQ, Family::Two, UpFront::All, kBool},
    {LVRUTL_OP_STRNE, Family::Two, UpFront::All, kBool},
    {LVRUTL_OP_CMP, Family::Two, UpFront::All, kInt},
    {LVRUTL_OP_STRCMP, Family::Two, UpFront::All, kInt},
    {LVRUTL_OP_STRCMP_NC, Family::Two, UpFront::All, kInt},
    {LVRUTL_OP_BITAND, Family::Two, UpFront::All, kInt},
    {LVRUTL_OP_BITOR, Family::Two, UpFront::All, kInt},
    {LVRUTL_OP_BITXOR, Family::Two, UpFront::All, kInt},
    {LVRUTL_OP_AND, Family::Two, UpFront::First, kBool},
    {LVRUTL_OP_OR, Family::Two, UpFront::First, kBool},
    {LVRUTL_OP_XOR, Family::Two, UpFront::All, kBool},
    {LVRUTL_OP_IFEXPR, Family::Three, UpFront::First, kUnset},
    {LVRUTL_OP_SIN, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_COS, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_TAN, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_ASIN, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_ACOS, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_ATAN, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_ATAN2, Family::Two, UpFront::All, kReal},
    {LVRUTL_OP_SIND, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_COSD, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_TAND, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_ASIND, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_ACOSD, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_ATAND, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_ATAN2D, Family::Two, UpFront::All, kReal},
    {LVRUTL_OP_RTOD, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_DTOR, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_EXP, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_EXP2, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_EXP10, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_LOG, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_LOG2, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_LOG10, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_INT, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_FRAC, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_FLOOR, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_CEIL, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_NINT, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_REAL, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_STRING, Family::One, UpFront::All, kString},
    {LVRUTL_OP_SPRINTF, Family::Two, UpFront::All, kString},
    {LVRUTL_OP_FORMAT, Family::TwoOrThree, UpFront::All, kString},
    {LVRUTL_OP_PI, Family::None, UpFront::Nothing, kReal},
    {LVRUTL_OP_E, Family::None, UpFront::Nothing, kReal},
    {LVRUTL_OP_SQRT, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_FRANDOM, Family::None, UpFront::Nothing, kReal},
    {LVRUTL_OP_SRANDOM, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_CPUTIME, Family::None, UpFront::Nothing, kReal},
    {LVRUTL_OP_ELAPSEDTIME, Family::None, UpFront::Nothing, kReal},
    {LVRUTL_OP_TIME, Family::None, UpFront::Nothing, kString},
    {LVRUTL_OP_JULIAN_TO_DATE, Family::One, UpFront::All, kString},
    {LVRUTL_OP_DATE_TO_JULIAN, Family::One, UpFront::All, kInt},
    {LVRUTL_OP_CUT, Family::Three, UpFront::All, kReal},
    {LVRUTL_OP_CUTLO, Family::Two, UpFront::All, kReal},
    {LVRUTL_OP_CUTHI, Family::Two, UpFront::All, kReal},
    {LVRUTL_OP_SCALE, Family::Three, UpFront::All, kReal},
    {static_cast<LVRUTL_EXPR_OP>(82), Family::Rejected, UpFront::Nothing, kUnset},
    {LVRUTL_OP_STRLEN, Family::One, UpFront::All, kInt},
    {LVRUTL_OP_SYSTEM, Family::One, UpFront::All, kInt},
    {LVRUTL_OP_INDEX, Family::Two, UpFront::All, kInt},
    {LVRUTL_OP_RINDEX, Family::Two, UpFront::All, kInt},
    {LVRUTL_OP_SUBSTR, Family::Three, UpFront::All, kString},
    {LVRUTL_OP_NUMBER_LITERAL, Family::None, UpFront::Nothing, kReal},
    {LVRUTL_OP_STRING_LITERAL, Family::None, UpFront::Nothing, kString},
    // A literal name is read off the child; only a computed one is evaluated.
    {LVRUTL_OP_VAR, Family::One, UpFront::Nothing, kUnset},
    {LVRUTL_OP_MIN, Family::AtLeastOne, UpFront::Nothing, kReal},
    {LVRUTL_OP_MAX, Family::AtLeastOne, UpFront::Nothing, kReal},
    {LVRUTL_OP_ABS, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_CHAR, Family::One, UpFront::All, kString},
    {LVRUTL_OP_ICHAR, Family::One, UpFront::All, kInt},
    {LVRUTL_OP_TRIM, Family::One, UpFront::All, kString},
    {LVRUTL_OP_TRIML, Family::One, UpFront::All, kString},
    {LVRUTL_OP_TRIMR, Family::One, UpFront::All, kString},
    {LVRUTL_OP_SIGN, Family::Two, UpFront::All, kReal},
    {LVRUTL_OP_SCAN, Family::Two, UpFront::All, kInt},
    {LVRUTL_OP_PARSE, Family::Three, UpFront::All, kString},
    {LVRUTL_OP_RTOG, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_GTOR, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_GTOD, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_DTOG, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_DEGTODMS, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_DMSTODEG, Family::One, UpFront::All, kReal},
    {LVRUTL_OP_INTEGER, Family::One, UpFront::All, kInt},
    {LVRUTL_OP_INTEGER_LITERAL, Family::None, UpFront::Nothing, kInt},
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

// Every nested evaluation on a thread, re-entrant ones included, shares the thread's depth.
thread_local ExprEvalDepth threadDepth;

const CodeRow* RowOf(LVRUTL_EXPR_OP op) {
    if (op < 0 || static_cast<std::size_t>(op) >= kCodeCount)
        return nullptr;
    const CodeRow& row = kCodes[static_cast<std::size_t>(op)];
    return row.family != Family::Rejected ? &row : nullptr;
}

bool ChildCountFits(Family family, std::size_t count) {
    switch (family) {
        case Family::One:
            return count == 1;
        case Family::Two:
            return count == 2;
        case Family::Three:
            return count == 3;
        case Family::TwoOrThree:
            return count == 2 || count == 3;
        case Family::AtLeastOne:
            return count >= 1;
        case Family::Rejected:
        case Family::None:
        case Family::Call:
            break;
    }
    return true;
}

std::size_t UpFrontCount(const CodeRow& row, const LVRUTL_EXPR* node) {
    switch (row.upFront) {
        case UpFront::All:
            return node->args.size();
        case UpFront::First:
            return 1;
        case UpFront::Nothing:
            break;
    }
    return 0;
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

bool Refuse() {
    ExprReportEvalError("");
    return false;
}

// --- Leaves and the identity.

// The literal's own string, NUL bytes included, copied without a temporary.
bool EvalStringLiteral(LVRUTL_EXPR* node, LVRUTLExprValue* result) {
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
bool ComputeVariableName(const ExprEvalScope& scope, LVRUTL_EXPR* nameNode,
                         ZURUnicodeString* name) {
    ExprScratch value(scope);
    if (!value.Eval(nameNode))
        return false;
    *name = ExprTextOf(value.value());
    return true;
}

bool EvalVariable(const ExprOperation& op, LVRUTLExprValue* result) {
    LVRUTL_EXPR* nameNode = op.node->args[0];
    const char* literalName = LVR::ExprSimpleString(nameNode);
    ZURUnicodeString computedName;
    if (literalName == nullptr && !ComputeVariableName(op.scope, nameNode, &computedName))
        return false;
    const char* name = literalName != nullptr ? literalName : computedName.ConvertToChar();

    const LVRUTL_EXPR_HOOKS* hooks = op.scope.hooks;
    if (hooks == nullptr)
        return false;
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
LVRUTL_EXPR_TYPE VariableType(const ExprEvalScope& scope, LVRUTL_EXPR* node) {
    LVRUTL_EXPR* nameNode = node->args[0];
    ExprEvalNodeType(scope, nameNode);
    const char* literalName = LVR::ExprSimpleString(nameNode);
    if (literalName == nullptr || scope.hooks == nullptr || scope.hooks->VariableType == nullptr)
        return LVRUTL_TYPE_UNSET;
    return scope.hooks->VariableType(scope.ctx, literalName, &node->data);
}

// --- Calls of host and product functions. The library never evaluates their arguments.

bool EvalExternalCall(const ExprOperation& op, LVRUTLExprValue* result) {
    const LVRUTL_EXPR_HOOKS* hooks = op.scope.hooks;
    if (hooks == nullptr)
        return Refuse();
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

bool ExternalCallType(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTL_EXPR_TYPE* type) {
    if (scope.hooks == nullptr)
        return Refuse();
    *type = scope.hooks->ExternalFunctionType != nullptr
                ? scope.hooks->ExternalFunctionType(scope.ctx, node, &node->data)
                : LVRUTL_TYPE_UNSET;
    return true;
}

bool EvalProductCall(const ExprOperation& op, LVRUTLExprValue* result) {
    if (LVR::ProductFunctionEval == nullptr)
        return Refuse();
    return TakeHookValue(
        op.scope, LVR::ProductFunctionEval(op.scope.ctx, op.scope.hooks, op.node, &op.node->data),
        result);
}

LVRUTL_EXPR_TYPE ProductCallType(const ExprEvalScope& scope, LVRUTL_EXPR* node) {
    if (LVR::ProductFunctionType == nullptr)
        return LVRUTL_TYPE_UNSET;
    return LVR::ProductFunctionType(scope.ctx, scope.hooks, node, &node->data);
}

// --- The two modes.

// The one dispatch on the code, once the family's operands are evaluated.
bool Compute(const ExprOperation& op, LVRUTLExprValue* result) {
    switch (op.node->op) {
        case LVRUTL_OP_NUMBER_LITERAL:
            ExprSetReal(result, op.node->value.real);
            return true;
        case LVRUTL_OP_INTEGER_LITERAL:
            ExprSetInt(result, op.node->value.integer);
            return true;
        case LVRUTL_OP_STRING_LITERAL:
            return EvalStringLiteral(op.node, result);
        case LVRUTL_OP_IDENTITY:
            return EvalIdentity(op, result);
        case LVRUTL_OP_VAR:
            return EvalVariable(op, result);
        case LVRUTL_OP_EXTERNAL_CALL:
            return EvalExternalCall(op, result);
        case LVRUTL_OP_PRODUCT_CALL:
            return EvalProductCall(op, result);
        case LVRUTL_OP_NOT:
            return ExprEvalNot(op, result);
        case LVRUTL_OP_BITNOT:
            return ExprEvalBitnot(op, result);
        case LVRUTL_OP_NEGATE:
            return ExprEvalNegate(op, result);
        case LVRUTL_OP_POW:
            return ExprEvalPow(op, result);
        case LVRUTL_OP_DIV:
        case LVRUTL_OP_MOD:
            return ExprEvalDivision(op, result);
        case LVRUTL_OP_SUB:
            return ExprEvalSub(op, result);
        case LVRUTL_OP_ADD:
        case LVRUTL_OP_MUL:
            return ExprEvalArithmeticChain(op, result);
        case LVRUTL_OP_STRCAT:
            return ExprEvalStrcat(op, result);
        case LVRUTL_OP_SHIFTL:
        case LVRUTL_OP_SHIFTR:
            return ExprEvalShift(op, result);
        case LVRUTL_OP_LT:
        case LVRUTL_OP_GT:
        case LVRUTL_OP_LE:
        case LVRUTL_OP_GE:
        case LVRUTL_OP_EQ:
        case LVRUTL_OP_NE:
            return ExprEvalRelational(op, result);
        case LVRUTL_OP_STRLT:
        case LVRUTL_OP_STRGT:
        case LVRUTL_OP_STRLE:
        case LVRUTL_OP_STRGE:
        case LVRUTL_OP_STREQ:
        case LVRUTL_OP_STRNE:
            return ExprEvalStringRelational(op, result);
        case LVRUTL_OP_CMP:
        case LVRUTL_OP_STRCMP:
        case LVRUTL_OP_STRCMP_NC:
            return ExprEvalThreeWay(op, result);
        case LVRUTL_OP_BITAND:
        case LVRUTL_OP_BITOR:
        case LVRUTL_OP_BITXOR:
            return ExprEvalBitwise(op, result);
        case LVRUTL_OP_AND:
        case LVRUTL_OP_OR:
        case LVRUTL_OP_XOR:
            return ExprEvalLogical(op, result);
        case LVRUTL_OP_IFEXPR:
            return ExprEvalConditional(op, result);
        case LVRUTL_OP_CPUTIME:
        case LVRUTL_OP_ELAPSEDTIME:
            return ExprEvalUnreadClock(op, result);
        case LVRUTL_OP_TIME:
            return ExprEvalTime(op, result);
        case LVRUTL_OP_JULIAN_TO_DATE:
            return ExprEvalJulianToDate(op, result);
        case LVRUTL_OP_DATE_TO_JULIAN:
            return ExprEvalDateToJulian(op, result);
        case LVRUTL_OP_SYSTEM:
            return ExprEvalSystem(op, result);
        case LVRUTL_OP_STRING:
            return ExprEvalToString(op, result);
        case LVRUTL_OP_SPRINTF:
            return ExprEvalSprintf(op, result);
        case LVRUTL_OP_FORMAT:
            return ExprEvalFormat(op, result);
        case LVRUTL_OP_STRLEN:
            return ExprEvalStrlen(op, result);
        case LVRUTL_OP_INDEX:
            return ExprEvalIndex(op, result);
        case LVRUTL_OP_RINDEX:
            return ExprEvalRindex(op, result);
        case LVRUTL_OP_SCAN:
            return ExprEvalScan(op, result);
        case LVRUTL_OP_SUBSTR:
            return ExprEvalSubstr(op, result);
        case LVRUTL_OP_PARSE:
            return ExprEvalParse(op, result);
        case LVRUTL_OP_CHAR:
            return ExprEvalChar(op, result);
        case LVRUTL_OP_ICHAR:
            return ExprEvalIchar(op, result);
        case LVRUTL_OP_TRIM:
        case LVRUTL_OP_TRIML:
        case LVRUTL_OP_TRIMR:
            return ExprEvalTrim(op, result);
        case LVRUTL_OP_SIN:
        case LVRUTL_OP_COS:
        case LVRUTL_OP_TAN:
        case LVRUTL_OP_ASIN:
        case LVRUTL_OP_ACOS:
        case LVRUTL_OP_ATAN:
        case LVRUTL_OP_SIND:
        case LVRUTL_OP_COSD:
        case LVRUTL_OP_TAND:
        case LVRUTL_OP_ASIND:
        case LVRUTL_OP_ACOSD:
        case LVRUTL_OP_ATAND:
        case LVRUTL_OP_EXP:
        case LVRUTL_OP_EXP2:
        case LVRUTL_OP_EXP10:
        case LVRUTL_OP_LOG:
        case LVRUTL_OP_LOG2:
        case LVRUTL_OP_LOG10:
        case LVRUTL_OP_INT:
        case LVRUTL_OP_FRAC:
        case LVRUTL_OP_FLOOR:
        case LVRUTL_OP_CEIL:
        case LVRUTL_OP_NINT:
        case LVRUTL_OP_SQRT:
            return ExprEvalMathFunction(op, result);
        case LVRUTL_OP_ATAN2:
        case LVRUTL_OP_ATAN2D:
            return ExprEvalArcTangent2(op, result);
        case LVRUTL_OP_REAL:
            return ExprEvalToReal(op, result);
        case LVRUTL_OP_INTEGER:
            return ExprEvalToInteger(op, result);
        case LVRUTL_OP_PI:
        case LVRUTL_OP_E:
            return ExprEvalConstant(op, result);
        case LVRUTL_OP_CUT:
            return ExprEvalCut(op, result);
        case LVRUTL_OP_CUTLO:
        case LVRUTL_OP_CUTHI:
            return ExprEvalCutBound(op, result);
        case LVRUTL_OP_SCALE:
            return ExprEvalScale(op, result);
        case LVRUTL_OP_MIN:
        case LVRUTL_OP_MAX:
            return ExprEvalExtremum(op, result);
        case LVRUTL_OP_ABS:
            return ExprEvalAbs(op, result);
        case LVRUTL_OP_SIGN:
            return ExprEvalSign(op, result);
        case LVRUTL_OP_RTOD:
        case LVRUTL_OP_DTOR:
        case LVRUTL_OP_RTOG:
        case LVRUTL_OP_GTOR:
        case LVRUTL_OP_GTOD:
        case LVRUTL_OP_DTOG:
            return ExprEvalAngleUnit(op, result);
        case LVRUTL_OP_DEGTODMS:
        case LVRUTL_OP_DMSTODEG:
            return ExprEvalPackedAngle(op, result);
        case LVRUTL_OP_FRANDOM:
        case LVRUTL_OP_SRANDOM:
            return ExprEvalRandom(op, result);
        default:
            // Every code that the code table accepts has its case above; a code added to the table
            // without a handler fails here instead of computing nothing.
            return Refuse();
    }
}

bool EvalValue(const ExprEvalScope& scope, LVRUTL_EXPR* node, const CodeRow& row,
               LVRUTLExprValue* result) {
    ExprOperation op(scope, node);
    if (!op.EvaluateOperands(UpFrontCount(row, node)))
        return false;
    return Compute(op, result);
}

// Children's types are worked out and then ignored, failures included, except where a code's
// type depends on them.
void TakeChildTypes(const ExprEvalScope& scope, const LVRUTL_EXPR* node, Family family) {
    if (family == Family::None)
        return;
    for (LVRUTL_EXPR* child : node->args)
        ExprEvalNodeType(scope, child);
}

bool EvalType(const ExprEvalScope& scope, LVRUTL_EXPR* node, const CodeRow& row,
              LVRUTL_EXPR_TYPE* type) {
    switch (node->op) {
        case LVRUTL_OP_IDENTITY:
            *type = ExprEvalNodeType(scope, node->args[0]);
            return true;
        case LVRUTL_OP_IFEXPR:
            *type = ExprConditionalType(scope, node);
            return true;
        case LVRUTL_OP_VAR:
            *type = VariableType(scope, node);
            return true;
        case LVRUTL_OP_EXTERNAL_CALL:
            return ExternalCallType(scope, node, type);
        case LVRUTL_OP_PRODUCT_CALL:
            *type = ProductCallType(scope, node);
            return true;
        default:
            TakeChildTypes(scope, node, row.family);
            *type = row.type;
            return true;
    }
}

// The checks that come before the mode matters, then the node in its mode. In type mode
// *workedOut receives the type.
bool EvalChecked(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                 LVRUTL_EXPR_TYPE* workedOut) {
    if (scope.depth->levels > kExprMaxTreeDepth) {
        scope.depth->exceeded = true;
        return Refuse();
    }
    const CodeRow* row = RowOf(node->op);
    if (row == nullptr || !ChildCountFits(row->family, node->args.size()))
        return Refuse();
    if (result == nullptr)
        return EvalType(scope, node, *row, workedOut);
    return EvalValue(scope, node, *row, result);
}

}  // namespace

bool ExprEvalNode(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                  LVRUTL_EXPR_TYPE* type) {
    if (node == nullptr)
        return false;
    ExprEvalDepth& depth = *scope.depth;
    ++depth.levels;
    LVRUTL_EXPR_TYPE workedOut = LVRUTL_TYPE_UNSET;
    // A refused level fails every node above it, including those that ignore their children's
    // failures in type mode or whose host hook swallowed the failure of a nested evaluation.
    const bool succeeded = EvalChecked(scope, node, result, &workedOut) && !depth.exceeded;
    --depth.levels;
    if (depth.levels == 0)
        depth.exceeded = false;

    if (!succeeded) {
        if (result != nullptr)
            ExprSetNull(result);
        if (type != nullptr)
            *type = LVRUTL_TYPE_NULL;
        return false;
    }
    if (type != nullptr)
        *type = result != nullptr ? result->type : workedOut;
    return true;
}

LVRUTL_EXPR_TYPE ExprEvalNodeType(const ExprEvalScope& scope, LVRUTL_EXPR* node) {
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    if (!ExprEvalNode(scope, node, nullptr, &type))
        return LVRUTL_TYPE_UNSET;
    return type;
}

bool ExprOperation::EvaluateOperands(std::size_t count) {
    LVRUTLExprValue** operands[] = {&a, &b, &c};
    for (std::size_t i = 0; i < count; ++i) {
        *operands[i] = ExprTakeValue(scope.chain);
        if (!ExprEvalNode(scope, node->args[i], *operands[i], nullptr))
            return false;
    }
    return true;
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

using lvrutl::internal::ExprEvalScope;

bool LVRUTLExpression::ExprEval(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                LVRUTLExprValue* result, LVRUTL_EXPR_TYPE* type,
                                LVRUTLExprValue** chain) {
    const ExprEvalScope scope{hooks, ctx, chain, &lvrutl::internal::threadDepth};
    return lvrutl::internal::ExprEvalNode(scope, node, result, type);
}

LVRUTLExprValue* LVRUTLExpression::ExprEvalValue(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                 LVRUTL_EXPR* node, LVRUTLExprValue** chain) {
    LVRUTLExprValue* value = ExprValueNew(chain);
    if (ExprEval(hooks, ctx, node, value, nullptr, chain))
        return value;
    ExprValueDelete(value, chain);
    return nullptr;
}

LVRUTL_EXPR_TYPE LVRUTLExpression::ExprEvalType(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                LVRUTL_EXPR* node, LVRUTLExprValue** chain) {
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    if (!ExprEval(hooks, ctx, node, nullptr, &type, chain))
        return LVRUTL_TYPE_UNSET;
    return type;
}

bool LVRUTLExpression::ExprEvalBool(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                    bool* out, LVRUTLExprValue** chain) {
    LVRUTLExprValue* value = ExprEvalValue(hooks, ctx, node, chain);
    if (value == nullptr)
        return false;
    *out = ExprValueBool(value);
    ExprValueDelete(value, chain);
    return true;
}

bool LVRUTLExpression::ExprEvalInt(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node, int* out,
                                   LVRUTLExprValue** chain) {
    LVRUTLExprValue* value = ExprEvalValue(hooks, ctx, node, chain);
    if (value == nullptr)
        return false;
    *out = ExprValueInt(value);
    ExprValueDelete(value, chain);
    return true;
}

bool LVRUTLExpression::ExprEvalReal(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                    double* out, LVRUTLExprValue** chain) {
    LVRUTLExprValue* value = ExprEvalValue(hooks, ctx, node, chain);
    if (value == nullptr)
        return false;
    *out = ExprValueReal(value);
    ExprValueDelete(value, chain);
    return true;
}

bool LVRUTLExpression::ExprEvalString(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                      ZURUnicodeString& out, LVRUTLExprValue** chain) {
    LVRUTLExprValue* value = ExprEvalValue(hooks, ctx, node, chain);
    if (value == nullptr)
        return false;
    out = ExprValueString(value);
    ExprValueDelete(value, chain);
    return true;
}
