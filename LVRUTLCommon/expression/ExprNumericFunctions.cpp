#include "LVRUTLCommon/expression/internal/ExprNumericFunctions.h"

#include "LVRUTLCommon/expression/internal/ExprKernels.h"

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

// The C library gives -pi for a zero ordinate with its sign bit set and a negative abscissa
// (-0.0 and -inf included); the polar angle of such a point is pi, the upper end of (-pi, pi].
// A -0.0 result, for a positive abscissa, is inside the interval and stays.
double PolarAngle(double y, double x) {
    const double angle = std::atan2(y, x);
    if (y == 0.0 && angle < 0.0)
        return kExprPi;
    return angle;
}

}  // namespace

bool ExprEvalMathFunction(LVRUTL_EXPR_OP op, const double* x, double* out) {
    const MathFunction& function = MathFunctionOf(op);
    errno = 0;
    const double y = function.compute(x[0]);
    if (ExprErrnoReported(function.errorName))
        return false;
    *out = y;
    return true;
}

ExprMathRoutine ExprMathRoutineOf(LVRUTL_EXPR_OP op) {
    if (op < LVRUTL_OP_SIN || op > LVRUTL_OP_SQRT)
        return nullptr;
    return kMathFunctions[static_cast<std::size_t>(op - LVRUTL_OP_SIN)].compute;
}

bool ExprEvalArcTangent2(LVRUTL_EXPR_OP op, const double* x, double* out) {
    const bool degrees = op == LVRUTL_OP_ATAN2D;
    errno = 0;
    double angle = PolarAngle(x[0], x[1]);
    if (degrees)
        angle *= kExprDegreesPerRadian;
    if (ExprErrnoReported(degrees ? "ATAN2D" : "ATAN2"))
        return false;
    *out = angle;
    return true;
}

bool ExprEvalToReal(LVRUTL_EXPR_OP /*op*/, const double* x, double* out) {
    *out = x[0];
    return true;
}

bool ExprEvalToInteger(const ExprOperation& op, LVRUTLExprValue* result) {
    ExprSetInt(result, ExprIntOf(op.a()));
    return true;
}

bool ExprEvalConstant(LVRUTL_EXPR_OP op, const double* /*x*/, double* out) {
    *out = op == LVRUTL_OP_PI ? kExprPi : kExprE;
    return true;
}

// With lo > hi every x below lo gives lo and every other x gives hi. A NaN x fails both tests
// and comes back; a NaN bound is never chosen.
bool ExprEvalCut(LVRUTL_EXPR_OP /*op*/, const double* x, double* out) {
    const double lo = x[1];
    const double hi = x[2];
    if (lo > x[0]) {
        *out = lo;
        return true;
    }
    *out = hi < x[0] ? hi : x[0];
    return true;
}

bool ExprEvalCutBound(LVRUTL_EXPR_OP op, const double* x, double* out) {
    const double bound = x[1];
    const bool crossed = op == LVRUTL_OP_CUTLO ? bound > x[0] : bound < x[0];
    *out = crossed ? bound : x[0];
    return true;
}

// (x - origin) * factor + origin, each operation rounded on its own. Separate statements do not
// ensure that: where the target has fused multiply-add, an optimiser may still join the product
// and the sum into one rounding. The build's -ffp-contract=off, set for the whole project, does.
bool ExprEvalScale(LVRUTL_EXPR_OP /*op*/, const double* x, double* out) {
    const double factor = x[1];
    const double origin = x[2];
    const double shifted = x[0] - origin;
    const double scaled = shifted * factor;
    *out = scaled + origin;
    return true;
}

bool ExprEvalAbs(LVRUTL_EXPR_OP /*op*/, const double* x, double* out) {
    *out = ExprMagnitude(x[0]);
    return true;
}

// A y of -0.0 or NaN is not negative.
bool ExprEvalSign(LVRUTL_EXPR_OP /*op*/, const double* x, double* out) {
    const double magnitude = std::fabs(x[0]);
    *out = x[1] < 0.0 ? -magnitude : magnitude;
    return true;
}

}  // namespace lvrutl::internal
