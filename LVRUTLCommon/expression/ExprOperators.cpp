#include "LVRUTLCommon/expression/internal/ExprOperators.h"

#include "LVRUTLCommon/expression/internal/ExprKernels.h"
#include "LVRUTLCommon/expression/internal/ExprStringFunctions.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"
#include "LVRUTLCommon/text/LVRUTLCStringFunctions.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lvrutl::internal {
namespace {

bool Bool(LVRUTLExprValue* v) {
    return ExprBoolOf(v);
}

int Int(LVRUTLExprValue* v) {
    return ExprIntOf(v);
}

double Real(LVRUTLExprValue* v) {
    return ExprRealOf(v);
}

ZURUnicodeString Str(LVRUTLExprValue* v) {
    return ExprTextOf(v);
}

int SignOf(int order) {
    return (order > 0) - (order < 0);
}

// --- Shifts work on the 32-bit pattern, so that no shift is of a negative value or by more
// than the width.

std::uint32_t Magnitude(int n) {
    const std::uint32_t bits = static_cast<std::uint32_t>(n);
    return n < 0 ? 0u - bits : bits;
}

// The pattern read back as a signed int, without relying on an out-of-range conversion.
int FromPattern(std::uint32_t bits) {
    if (bits <= static_cast<std::uint32_t>(INT32_MAX))
        return static_cast<int>(bits);
    return -static_cast<int>(~bits) - 1;
}

// --- Comparisons.

static_assert(LVRUTL_OP_STRLT - LVRUTL_OP_LT == LVRUTL_OP_STRNE - LVRUTL_OP_NE,
              "the string relations follow the order of the others");

// strlt ... strne as the relation of the same name, lt ... ne.
LVRUTL_EXPR_OP NumberRelationOf(LVRUTL_EXPR_OP stringRelation) {
    return static_cast<LVRUTL_EXPR_OP>(LVRUTL_OP_LT + (stringRelation - LVRUTL_OP_STRLT));
}

// The byte-string order: bytes read as signed, so 0x80-0xFF sort before ASCII.
int SignedTextOrder(LVRUTLExprValue* a, LVRUTLExprValue* b) {
    const ZURUnicodeString left = Str(a);
    const ZURUnicodeString right = Str(b);
    return LVRUTLCStringFunctions::CStringCompare(left.ConvertToChar(), right.ConvertToChar());
}

// strcmp's order: bytes read as unsigned.
int UnsignedTextOrder(LVRUTLExprValue* a, LVRUTLExprValue* b) {
    const ZURUnicodeString left = Str(a);
    const ZURUnicodeString right = Str(b);
    return SignOf(std::strcmp(left.ConvertToChar(), right.ConvertToChar()));
}

bool BothNumbers(LVRUTLExprValue* a, LVRUTLExprValue* b, double* x, double* y) {
    return ExprNumberOf(a, x) && ExprNumberOf(b, y);
}

int Cmp(LVRUTLExprValue* a, LVRUTLExprValue* b) {
    double x = 0.0;
    double y = 0.0;
    if (!BothNumbers(a, b, &x, &y))
        return UnsignedTextOrder(a, b);
    if (x < y)
        return -1;
    return x > y ? 1 : 0;
}

// --- The conditional.

LVRUTL_EXPR_TYPE MergeBranchTypes(LVRUTL_EXPR_TYPE then, LVRUTL_EXPR_TYPE otherwise) {
    if (then == otherwise)
        return then;
    const bool intAndReal = (then == LVRUTL_TYPE_INT && otherwise == LVRUTL_TYPE_REAL) ||
                            (then == LVRUTL_TYPE_REAL && otherwise == LVRUTL_TYPE_INT);
    return intAndReal ? LVRUTL_TYPE_REAL : LVRUTL_TYPE_STRING;
}

// Null and unset, when both branches agree on them, are stored as text like every other type
// that is not a number or a boolean. Read as a real, the stored value is what ExprRealOf reads of
// it.
void StoreAs(LVRUTL_EXPR_TYPE type, LVRUTLExprValue* value, LVRUTLExprValue* result) {
    switch (type) {
        case LVRUTL_TYPE_BOOL:
            ExprSetBool(result, Bool(value));
            return;
        case LVRUTL_TYPE_INT:
            ExprSetInt(result, Int(value));
            return;
        case LVRUTL_TYPE_REAL:
            ExprSetReal(result, Real(value));
            return;
        default:
            ExprSetText(result, Str(value));
            return;
    }
}

void StoreAs(LVRUTL_EXPR_TYPE type, LVRUTLExprValue* value, double* out) {
    switch (type) {
        case LVRUTL_TYPE_BOOL:
            *out = Bool(value) ? 1.0 : 0.0;
            return;
        case LVRUTL_TYPE_INT:
            *out = Int(value);
            return;
        case LVRUTL_TYPE_REAL:
            *out = Real(value);
            return;
        default:
            *out = ExprRealOfText(Str(value));
            return;
    }
}

// The type from both branches, then and else, taken in type mode, for a conditional at level.
LVRUTL_EXPR_TYPE BranchType(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level) {
    const LVRUTL_EXPR_TYPE then = ExprEvalNodeType(scope, node->args[1], level + 1);
    return MergeBranchTypes(then, ExprEvalNodeType(scope, node->args[2], level + 1));
}

// The branch's value, evaluated into value, stored in out as type. A real branch read as a real
// is read straight through.
bool StoreBranch(ExprScratch& value, LVRUTL_EXPR* branch, LVRUTL_EXPR_TYPE type,
                 LVRUTLExprValue* result) {
    if (!value.Eval(branch))
        return false;
    StoreAs(type, value.value(), result);
    return true;
}

bool StoreBranch(ExprScratch& value, LVRUTL_EXPR* branch, LVRUTL_EXPR_TYPE type, double* out) {
    if (type == LVRUTL_TYPE_REAL)
        return value.EvalReal(branch, out);
    if (!value.Eval(branch))
        return false;
    StoreAs(type, value.value(), out);
    return true;
}

// The result type comes from both branches before either is computed, so that it does not
// depend on which branch the condition picks; only the chosen branch is then evaluated, into the
// value that held the condition.
template <typename Out>
bool Conditional(const ExprEvalScope& scope, LVRUTL_EXPR* node, Out out, int level) {
    ExprScratch value(scope, level + 1);
    if (!value.Eval(node->args[0]))
        return false;
    LVRUTL_EXPR* chosen = Bool(value.value()) ? node->args[1] : node->args[2];
    const LVRUTL_EXPR_TYPE type = BranchType(scope, node, level);
    return StoreBranch(value, chosen, type, out);
}

}  // namespace

bool ExprEvalNot(const ExprOperation& op, LVRUTLExprValue* result) {
    ExprSetBool(result, !Bool(op.a()));
    return true;
}

bool ExprEvalBitnot(const ExprOperation& op, LVRUTLExprValue* result) {
    ExprSetInt(result, ~Int(op.a()));
    return true;
}

// An int operand gives a real.
bool ExprEvalNegate(LVRUTL_EXPR_OP /*op*/, const double* x, double* out) {
    *out = ExprNegation(x[0]);
    return true;
}

bool ExprEvalPow(LVRUTL_EXPR_OP /*op*/, const double* x, double* out) {
    errno = 0;
    const double power = ExprPower(x[0], x[1]);
    if (ExprErrnoReported("POW"))
        return false;
    *out = power;
    return true;
}

bool ExprEvalDivision(LVRUTL_EXPR_OP op, const double* x, double* out) {
    const double dividend = x[0];
    const double divisor = x[1];
    if (ExprIsZeroDivisor(divisor)) {
        ExprReportError(LVRUTLMessage::LVRMESSAGE_REASON_DIVISION_BY_ZERO, "");
        return false;
    }
    if (op == LVRUTL_OP_DIV) {
        *out = ExprQuotient(dividend, divisor);
        return true;
    }
    errno = 0;
    const double remainder = ExprRemainder(dividend, divisor);
    if (ExprErrnoReported("MOD"))
        return false;
    *out = remainder;
    return true;
}

bool ExprEvalSub(LVRUTL_EXPR_OP /*op*/, const double* x, double* out) {
    *out = ExprDifference(x[0], x[1]);
    return true;
}

template <double (*step)(double, double)>
bool ExprEvalChain(const ExprEvalScope& scope, LVRUTL_EXPR* node, double* out, int level) {
    LVRUTL_EXPR* const* child = node->args.data();
    LVRUTL_EXPR* const* end = child + node->args.size();
    double total = 0.0;
    if (!ExprEvalNode(scope, *child, &total, level + 1))
        return false;
    while (++child != end) {
        double x = 0.0;
        if (!ExprEvalNode(scope, *child, &x, level + 1))
            return false;
        total = step(total, x);
    }
    *out = total;
    return true;
}

template bool ExprEvalChain<ExprSum>(const ExprEvalScope&, LVRUTL_EXPR*, double*, int);
template bool ExprEvalChain<ExprProduct>(const ExprEvalScope&, LVRUTL_EXPR*, double*, int);
template bool ExprEvalChain<ExprMinStep>(const ExprEvalScope&, LVRUTL_EXPR*, double*, int);
template bool ExprEvalChain<ExprMaxStep>(const ExprEvalScope&, LVRUTL_EXPR*, double*, int);

// The text is built in result's own string, which the first operand's string becomes, so that
// its text is not copied. A string literal's text is appended from where it lies, once the checks
// of every node are made, and a format after the first operand writes its digits straight into
// the text.
bool ExprEvalStrcat(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                    int level) {
    const auto isLiteral = [&scope, level](const LVRUTL_EXPR* child) {
        return ExprReadsInLine(scope, child, level + 1) && child->op == LVRUTL_OP_STRING_LITERAL;
    };
    ExprScratch operand(scope, level + 1);
    LVRUTL_EXPR* const* child = node->args.data();
    LVRUTL_EXPR* const* const end = child + node->args.size();
    ZURUnicodeString* text = nullptr;
    if (isLiteral(*child)) {
        text = &ExprSetEmptyText(result);
    } else {
        if (!operand.Eval(*child))
            return false;
        text = &ExprSetTextFrom(result, operand.value());
        ++child;
    }
    for (; child != end; ++child) {
        if (isLiteral(*child)) {
            const ZURUnicodeString* literal = (*child)->value.string;
            if (literal != nullptr && !text->Append(*literal))
                return ExprRefuseTooLong("STRCAT");
            continue;
        }
        if (*child != nullptr && (*child)->op == LVRUTL_OP_FORMAT) {
            if (!ExprAppendFormat(scope, *child, *text, level + 1))
                return false;
            continue;
        }
        if (!operand.Eval(*child))
            return false;
        if (!ExprAppendText(operand.value(), *text))
            return ExprRefuseTooLong("STRCAT");
    }
    return true;
}

// Only the low five bits of the distance count; a negative distance shifts the other way.
// Right shifts are logical: zeros enter at the top.
bool ExprEvalShift(const ExprOperation& op, LVRUTLExprValue* result) {
    const std::uint32_t bits = static_cast<std::uint32_t>(Int(op.a()));
    const int n = Int(op.b());
    const std::uint32_t distance = Magnitude(n) & 31u;
    const bool leftward = (op.node->op == LVRUTL_OP_SHIFTL) == (n >= 0);
    ExprSetInt(result, FromPattern(leftward ? bits << distance : bits >> distance));
    return true;
}

bool ExprEvalRelational(const ExprOperation& op, LVRUTLExprValue* result) {
    const LVRUTL_EXPR_OP relation = op.node->op;
    double x = 0.0;
    double y = 0.0;
    if (BothNumbers(op.a(), op.b(), &x, &y)) {
        ExprSetBool(result, ExprRelationHolds(relation, x, y));
        return true;
    }
    ExprSetBool(result, ExprRelationHolds(relation, SignedTextOrder(op.a(), op.b()), 0));
    return true;
}

bool ExprEvalStringRelational(const ExprOperation& op, LVRUTLExprValue* result) {
    const LVRUTL_EXPR_OP relation = NumberRelationOf(op.node->op);
    ExprSetBool(result, ExprRelationHolds(relation, SignedTextOrder(op.a(), op.b()), 0));
    return true;
}

bool ExprEvalThreeWay(const ExprOperation& op, LVRUTLExprValue* result) {
    switch (op.node->op) {
        case LVRUTL_OP_CMP:
            ExprSetInt(result, Cmp(op.a(), op.b()));
            return true;
        case LVRUTL_OP_STRCMP:
            ExprSetInt(result, UnsignedTextOrder(op.a(), op.b()));
            return true;
        default: {
            const ZURUnicodeString left = Str(op.a());
            const ZURUnicodeString right = Str(op.b());
            ExprSetInt(result, SignOf(LVRUTLCStringFunctions::CStringCompareNC(
                                   left.ConvertToChar(), right.ConvertToChar())));
            return true;
        }
    }
}

bool ExprEvalBitwise(const ExprOperation& op, LVRUTLExprValue* result) {
    const int x = Int(op.a());
    const int y = Int(op.b());
    switch (op.node->op) {
        case LVRUTL_OP_BITAND:
            ExprSetInt(result, x & y);
            return true;
        case LVRUTL_OP_BITOR:
            ExprSetInt(result, x | y);
            return true;
        default:
            ExprSetInt(result, x ^ y);
            return true;
    }
}

// and and or hold only their first operand here: the second is evaluated only when it decides
// the result, so a failing or costly second operand is never touched otherwise.
bool ExprEvalLogical(const ExprOperation& op, LVRUTLExprValue* result) {
    const bool first = Bool(op.a());
    if (op.node->op == LVRUTL_OP_XOR) {
        ExprSetBool(result, first != Bool(op.b()));
        return true;
    }
    const bool decided = op.node->op == LVRUTL_OP_AND ? !first : first;
    if (decided) {
        ExprSetBool(result, first);
        return true;
    }
    ExprScratch second(op.scope, op.level + 1);
    if (!second.Eval(op.node->args[1]))
        return false;
    ExprSetBool(result, Bool(second.value()));
    return true;
}

bool ExprEvalConditional(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                         int level) {
    return Conditional(scope, node, result, level);
}

bool ExprEvalConditional(const ExprEvalScope& scope, LVRUTL_EXPR* node, double* out, int level) {
    return Conditional(scope, node, out, level);
}

LVRUTL_EXPR_TYPE ExprConditionalType(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level) {
    ExprEvalNodeType(scope, node->args[0], level + 1);
    return BranchType(scope, node, level);
}

}  // namespace lvrutl::internal
