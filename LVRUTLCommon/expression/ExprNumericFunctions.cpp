#include "LVRUTLCommon/expression/internal/ExprNumericFunctions.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstddef>

namespace lvrutl::internal {
namespace {

double IntegerPart(double x) {
    double whole = 0.0;
    std::modf(x, &whole);
    return whole;
}

double FractionalPart(double x) {
    double whole = 0.0;
    return std::modf(x, &whole);
}

// Halves go toward zero, every other value to the nearest whole number. Whole numbers come back
// unchanged, odd ones beyond 2^52 included, which ceil(x - 0.5) would round down; a zero result
// keeps the sign of x, as the standard rounding functions do, rather than the -0.0 that
// ceil(x - 0.5) gives for 0.0 and 0.3.
double NearestWholeHalvesTowardZero(double x) {
    const double whole = std::trunc(x);
    if (std::fabs(x - whole) == 0.5)
        return whole;
    return std::round(x);
}

struct MathFunction {
    LVRUTL_EXPR_OP op;
    double (*compute)(double);  // null for a code in the range that is no one-real routine
    const char* errorName;      // the report's subject when the routine sets errno
};

// One row per code from sin to sqrt, in code order, so that a code finds its routine by
// position. The arithmetic around a routine runs between clearing and reading errno, as the
// routine does.
constexpr MathFunction kMathFunctions[] = {
    {LVRUTL_OP_SIN, [](double x) { return std::sin(x); }, "SIN"},
    {LVRUTL_OP_COS, [](double x) { return std::cos(x); }, "COS"},
    {LVRUTL_OP_TAN, [](double x) { return std::tan(x); }, "TAN"},
    {LVRUTL_OP_ASIN, [](double x) { return std::asin(x); }, "ASIN"},
    {LVRUTL_OP_ACOS, [](double x) { return std::acos(x); }, "ACOS"},
    {LVRUTL_OP_ATAN, [](double x) { return std::atan(x); }, "ATAN"},
    {LVRUTL_OP_ATAN2, nullptr, nullptr},
    {LVRUTL_OP_SIND, [](double x) { return std::sin(x * kExprRadiansPerDegree); }, "SIND"},
    {LVRUTL_OP_COSD, [](double x) { return std::cos(x * kExprRadiansPerDegree); }, "COSD"},
    {LVRUTL_OP_TAND, [](double x) { return std::tan(x * kExprRadiansPerDegree); }, "TAND"},
    {LVRUTL_OP_ASIND, [](double x) { return std::asin(x) * kExprDegreesPerRadian; }, "ASIND"},
    {LVRUTL_OP_ACOSD, [](double x) { return std::acos(x) * kExprDegreesPerRadian; }, "ACOSD"},
    {LVRUTL_OP_ATAND, [](double x) { return std::atan(x) * kExprDegreesPerRadian; }, "ATAND"},
    {LVRUTL_OP_ATAN2D, nullptr, nullptr},
    {LVRUTL_OP_RTOD, nullptr, nullptr},
    {LVRUTL_OP_DTOR, nullptr, nullptr},
    {LVRUTL_OP_EXP, [](double x) { return std::exp(x); }, "EXP"},
    {LVRUTL_OP_EXP2, [](double x) { return std::pow(2.0, x); }, "EXP2"},
    {LVRUTL_OP_EXP10, [](double x) { return std::pow(10.0, x); }, "EXP10"},
    {LVRUTL_OP_LOG, [](double x) { return std::log(x); }, "LOG"},
    // Two natural logarithms and a division, so its failures are the logarithm's.
    {LVRUTL_OP_LOG2, [](double x) { return std::log(x) / std::log(2.0); }, "LOG"},
    {LVRUTL_OP_LOG10, [](double x) { return std::log10(x); }, "LOG10"},
    {LVRUTL_OP_INT, IntegerPart, "INT"},
    {LVRUTL_OP_FRAC, FractionalPart, "FRAC"},
    {LVRUTL_OP_FLOOR, [](double x) { return std::floor(x); }, "FLOOR"},
    {LVRUTL_OP_CEIL, [](double x) { return std::ceil(x); }, "CEIL"},
    {LVRUTL_OP_NINT, NearestWholeHalvesTowardZero, "NINT"},
    {LVRUTL_OP_REAL, nullptr, nullptr},
    {LVRUTL_OP_STRING, nullptr, nullptr},
    {LVRUTL_OP_SPRINTF, nullptr, nullptr},
    {LVRUTL_OP_FORMAT, nullptr, nullptr},
    {LVRUTL_OP_PI, nullptr, nullptr},
    {LVRUTL_OP_E, nullptr, nullptr},
    {LVRUTL_OP_SQRT, [](double x) { return std::sqrt(x); }, "SQRT"},
};

constexpr std::size_t kMathFunctionCount = sizeof(kMathFunctions) / sizeof(kMathFunctions[0]);
static_assert(kMathFunctionCount == LVRUTL_OP_SQRT - LVRUTL_OP_SIN + 1, "one row per code");

constexpr bool MathRowsFollowCodeOrder() {
    for (std::size_t i = 0; i < kMathFunctionCount; ++i) {
        if (static_cast<std::size_t>(kMathFunctions[i].op - LVRUTL_OP_SIN) != i)
            return false;
    }
    return true;
}
static_assert(MathRowsFollowCodeOrder(), "row i describes code sin + i");

const MathFunction& MathFunctionOf(LVRUTL_EXPR_OP op) {
    const auto row = static_cast<std::size_t>(op - LVRUTL_OP_SIN);
    assert(row < kMathFunctionCount && kMathFunctions[row].compute != nullptr &&
           "a code without a math routine reached its handler");
    return kMathFunctions[row];
}

}  // namespace

bool ExprEvalMathFunction(const ExprOperation& op, LVRUTLExprValue* result) {
    const MathFunction& function = MathFunctionOf(op.node->op);
    // Read first: a string argument goes through atof, which may set errno itself.
    const double x = ExprRealOf(op.a);
    errno = 0;
    const double y = function.compute(x);
    if (ExprMathErrorReported(function.errorName))
        return false;
    ExprSetReal(result, y);
    return true;
}

bool ExprEvalArcTangent2(const ExprOperation& op, LVRUTLExprValue* result) {
    const bool degrees = op.node->op == LVRUTL_OP_ATAN2D;
    const double ordinate = ExprRealOf(op.a);
    const double abscissa = ExprRealOf(op.b);
    errno = 0;
    double angle = std::atan2(ordinate, abscissa);
    if (degrees)
        angle *= kExprDegreesPerRadian;
    if (ExprMathErrorReported(degrees ? "ATAN2D" : "ATAN2"))
        return false;
    ExprSetReal(result, angle);
    return true;
}

bool ExprEvalToReal(const ExprOperation& op, LVRUTLExprValue* result) {
    ExprSetReal(result, ExprRealOf(op.a));
    return true;
}

bool ExprEvalToInteger(const ExprOperation& op, LVRUTLExprValue* result) {
    ExprSetInt(result, ExprIntOf(op.a));
    return true;
}

bool ExprEvalConstant(const ExprOperation& op, LVRUTLExprValue* result) {
    ExprSetReal(result, op.node->op == LVRUTL_OP_PI ? kExprPi : kExprE);
    return true;
}

// With lo > hi every x below lo gives lo and every other x gives hi. A NaN x fails both tests
// and comes back; a NaN bound is never chosen.
bool ExprEvalCut(const ExprOperation& op, LVRUTLExprValue* result) {
    const double x = ExprRealOf(op.a);
    const double lo = ExprRealOf(op.b);
    const double hi = ExprRealOf(op.c);
    if (lo > x) {
        ExprSetReal(result, lo);
        return true;
    }
    ExprSetReal(result, hi < x ? hi : x);
    return true;
}

bool ExprEvalCutBound(const ExprOperation& op, LVRUTLExprValue* result) {
    const double x = ExprRealOf(op.a);
    const double bound = ExprRealOf(op.b);
    const bool crossed = op.node->op == LVRUTL_OP_CUTLO ? bound > x : bound < x;
    ExprSetReal(result, crossed ? bound : x);
    return true;
}

// One operation per statement, so that no compiler fuses the multiplication and the addition
// into one rounding.
bool ExprEvalScale(const ExprOperation& op, LVRUTLExprValue* result) {
    const double x = ExprRealOf(op.a);
    const double factor = ExprRealOf(op.b);
    const double origin = ExprRealOf(op.c);
    const double shifted = x - origin;
    const double scaled = shifted * factor;
    ExprSetReal(result, scaled + origin);
    return true;
}

// One scratch value serves every argument in turn. Only a strictly smaller
// (larger) argument replaces the one held, so a NaN after the first is never chosen and a NaN
// first argument stays.
bool ExprEvalExtremum(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                      int level) {
    const bool smallest = node->op == LVRUTL_OP_MIN;
    ExprScratch argument(scope, level + 1);
    bool first = true;
    double extreme = 0.0;
    for (LVRUTL_EXPR* child : node->args) {
        if (!argument.Eval(child))
            return false;
        const double x = ExprRealOf(argument.value());
        if (first || (smallest ? x < extreme : x > extreme))
            extreme = x;
        first = false;
    }
    ExprSetReal(result, extreme);
    return true;
}

// Clears the sign bit: -0.0 gives 0.0, a NaN stays a NaN.
bool ExprEvalAbs(const ExprOperation& op, LVRUTLExprValue* result) {
    ExprSetReal(result, std::fabs(ExprRealOf(op.a)));
    return true;
}

// A y of -0.0 or NaN is not negative.
bool ExprEvalSign(const ExprOperation& op, LVRUTLExprValue* result) {
    const double magnitude = std::fabs(ExprRealOf(op.a));
    const double y = ExprRealOf(op.b);
    ExprSetReal(result, y < 0.0 ? -magnitude : magnitude);
    return true;
}

}  // namespace lvrutl::internal
