// Value-mode handlers of the numeric built-ins (trigonometry, exponentials and logarithms,
// rounding, angle units, packed D.MMSS angles, random numbers, clamping and signs), and
// the constants they share. Handlers follow the evaluator's contract of ExprEvalInternal.h; they
// keep no state except the standard library's random generator. Not installed.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExprValue.h"
#include "LVRUTLCommon/expression/internal/ExprEvalInternal.h"

namespace lvrutl::internal {

// Each the double nearest to the exact value.
inline constexpr double kExprPi = 3.141592653589793;
inline constexpr double kExprE = 2.718281828459045;
inline constexpr double kExprRadiansPerDegree = 0.017453292519943295;
inline constexpr double kExprDegreesPerRadian = 57.29577951308232;

// One real through a mathematics-library routine, failing under the errno rule with the
// function's upper-case name: sin ... atand, exp ... log10, int, frac, floor, ceil, nint, sqrt.
bool ExprEvalMathFunction(LVRUTL_EXPR_OP op, const double* x, double* out);
// The mathematics-library routine behind a code that ExprEvalMathFunction computes (sin ...
// sqrt), or null for any other code. A routine sets errno exactly where the handler fails, and
// never clears it: a caller that clears errno, runs the routine over many values and finds errno
// still zero has the handler's values for all of them; otherwise it must ask the handler.
using ExprMathRoutine = double (*)(double);
ExprMathRoutine ExprMathRoutineOf(LVRUTL_EXPR_OP op);
// atan2, atan2d: the ordinate comes first.
bool ExprEvalArcTangent2(LVRUTL_EXPR_OP op, const double* x, double* out);
// real: the argument read as a real.
bool ExprEvalToReal(LVRUTL_EXPR_OP op, const double* x, double* out);
// integer: the argument read as an int, truncated toward zero.
bool ExprEvalToInteger(const ExprOperation& op, LVRUTLExprValue* result);
// pi, e.
bool ExprEvalConstant(LVRUTL_EXPR_OP op, const double* x, double* out);
// cut(x, lo, hi): the lower bound is tested first.
bool ExprEvalCut(LVRUTL_EXPR_OP op, const double* x, double* out);
// cutlo(x, lo), cuthi(x, hi).
bool ExprEvalCutBound(LVRUTL_EXPR_OP op, const double* x, double* out);
// scale(x, factor, origin).
bool ExprEvalScale(LVRUTL_EXPR_OP op, const double* x, double* out);
bool ExprEvalAbs(LVRUTL_EXPR_OP op, const double* x, double* out);
// sign(x, y): |x|, negated when y < 0.
bool ExprEvalSign(LVRUTL_EXPR_OP op, const double* x, double* out);

// rtod, dtor, rtog, gtor, gtod, dtog: plain arithmetic, which cannot fail.
bool ExprEvalAngleUnit(LVRUTL_EXPR_OP op, const double* x, double* out);
// degtodms, dmstodeg: fail without a report when the packed angle cannot be converted.
bool ExprEvalPackedAngle(LVRUTL_EXPR_OP op, const double* x, double* out);

// frandom, srandom: the standard library's process-wide generator.
bool ExprEvalRandom(const ExprOperation& op, LVRUTLExprValue* result);

}  // namespace lvrutl::internal
