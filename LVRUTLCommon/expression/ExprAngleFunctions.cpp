// Angle units of the expression language: radians, degrees, grads (0.9 degree each) and the
// packed D.MMSS notation of surveying, where 57.1745 stands for 57 degrees 17 minutes 45 seconds.
#include "LVRUTLCommon/expression/internal/ExprNumericFunctions.h"

#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include <cassert>
#include <cstddef>

namespace lvrutl::internal {
namespace {

// x * times / over, the multiplication first: so dtog(90) is exactly 100 and gtod(100) exactly
// 90. Dividing by one changes nothing, which leaves rtod and dtor one multiplication each.
struct AngleUnit {
    LVRUTL_EXPR_OP op;
    double times;
    double over;
};

// rtod and dtor, then rtog to dtog: the two runs of codes, each in code order.
constexpr AngleUnit kAngleUnits[] = {
    {LVRUTL_OP_RTOD, kExprDegreesPerRadian, 1.0},
    {LVRUTL_OP_DTOR, kExprRadiansPerDegree, 1.0},
    {LVRUTL_OP_RTOG, 200.0, kExprPi},
    {LVRUTL_OP_GTOR, kExprPi, 200.0},
    {LVRUTL_OP_GTOD, 90.0, 100.0},
    {LVRUTL_OP_DTOG, 100.0, 90.0},
};

constexpr std::size_t kFirstGradsRow = LVRUTL_OP_DTOR - LVRUTL_OP_RTOD + 1;

// The row of op, by its position in its run.
constexpr std::size_t AngleUnitRow(LVRUTL_EXPR_OP op) {
    if (op <= LVRUTL_OP_DTOR)
        return static_cast<std::size_t>(op - LVRUTL_OP_RTOD);
    return kFirstGradsRow + static_cast<std::size_t>(op - LVRUTL_OP_RTOG);
}

constexpr bool AngleRowsFollowCodeOrder() {
    for (std::size_t i = 0; i < sizeof(kAngleUnits) / sizeof(kAngleUnits[0]); ++i) {
        if (AngleUnitRow(kAngleUnits[i].op) != i)
            return false;
    }
    return true;
}
static_assert(AngleRowsFollowCodeOrder(), "each code finds its own row");

// The modes of ConvertRadianToAngle that the two built-ins use.
constexpr int kRadiansToPacked = 2;  // seconds rounded to whole seconds
constexpr int kPackedToRadians = 4;

}  // namespace

bool ExprEvalAngleUnit(LVRUTL_EXPR_OP op, const double* x, double* out) {
    const std::size_t row = AngleUnitRow(op);
    assert(row < sizeof(kAngleUnits) / sizeof(kAngleUnits[0]) &&
           "a code without an angle unit reached its handler");
    const AngleUnit& unit = kAngleUnits[row];
    const double scaled = x[0] * unit.times;
    *out = scaled / unit.over;
    return true;
}

bool ExprEvalPackedAngle(LVRUTL_EXPR_OP op, const double* x, double* out) {
    int status = 0;
    double angle = 0.0;
    if (op == LVRUTL_OP_DEGTODMS) {
        angle = LVRUTLConversionFunctions::ConvertRadianToAngle(
            kRadiansToPacked, x[0] * kExprRadiansPerDegree, &status);
    } else {
        angle = LVRUTLConversionFunctions::ConvertRadianToAngle(kPackedToRadians, x[0], &status) *
                kExprDegreesPerRadian;
    }
    if (status < 0)
        return false;
    *out = angle;
    return true;
}

}  // namespace lvrutl::internal
