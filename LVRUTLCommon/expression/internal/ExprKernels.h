// The numeric rules of the expression language, each written once as a small inline function:
// the arithmetic operators, the zero-divisor test, the six relations, min and max keeping the
// first NaN, and the truth of a real. The walker's handlers, the block and record executors of
// compiled programs and constant folding all compute by these, so that their answers agree by
// construction; code generated at run time calls the routines among them through their address
// and writes the others as the single IEEE operation each one is. Stateless; any thread.
// Not installed.
//
// ExprRemainder and ExprPower call the mathematics library, whose failures the callers read from
// errno: a file built without errno from those routines must not call them.
#pragma once

#include "LVRUTLCommon/expression/LVRUTL_EXPR.h"

#include <cmath>

namespace lvrutl::internal {

// --- Arithmetic: one IEEE operation each, rounded once, in the operands' order.

inline double ExprSum(double x, double y) {
    return x + y;
}

inline double ExprDifference(double x, double y) {
    return x - y;
}

inline double ExprProduct(double x, double y) {
    return x * y;
}

// div and mod refuse a zero divisor, -0.0 included; a NaN divisor is no zero and passes.
inline bool ExprIsZeroDivisor(double divisor) {
    return divisor == 0.0;
}

// The quotient of a divisor that passed the test above.
inline double ExprQuotient(double dividend, double divisor) {
    return dividend / divisor;
}

// The remainder with the dividend's sign, for a divisor that passed the test; errno tells the
// failures of the routine.
inline double ExprRemainder(double dividend, double divisor) {
    return std::fmod(dividend, divisor);
}

// errno tells the failures of the routine.
inline double ExprPower(double base, double exponent) {
    return std::pow(base, exponent);
}

// Flips the sign bit: 0.0 becomes -0.0.
inline double ExprNegation(double x) {
    return -x;
}

// Clears the sign bit: -0.0 gives 0.0, a NaN stays a NaN.
inline double ExprMagnitude(double x) {
    return std::fabs(x);
}

// One step of min (max): only a strictly smaller (larger) argument replaces the one held, so a
// NaN after the first is never chosen and a NaN first argument stays.
inline double ExprMinStep(double held, double x) {
    return x < held ? x : held;
}

inline double ExprMaxStep(double held, double x) {
    return x > held ? x : held;
}

// --- Truth: a real is true unless it is zero (either sign); a NaN is true. A truth read as a
// real is 1.0 or 0.0.

inline bool ExprTruth(double x) {
    return x != 0.0;
}

inline double ExprRealOfTruth(bool truth) {
    return truth ? 1.0 : 0.0;
}

// --- The relations lt, gt, le, ge, eq, ne (relation is one of those codes) of two numbers, or
// of a three-way order against 0: a NaN compares unordered, which only ne accepts.

template <typename T>
inline bool ExprRelationHolds(LVRUTL_EXPR_OP relation, T x, T y) {
    switch (relation) {
        case LVRUTL_OP_LT:
            return x < y;
        case LVRUTL_OP_GT:
            return x > y;
        case LVRUTL_OP_LE:
            return x <= y;
        case LVRUTL_OP_GE:
            return x >= y;
        case LVRUTL_OP_EQ:
            return x == y;
        default:
            return !(x == y);
    }
}

}  // namespace lvrutl::internal
