// Angle units of the expression language: radians, degrees, grads (0.9 degree each) and the
// packed D.MMSS notation of surveying, where 57.1745 stands for 57 degrees 17 minutes 45 seconds.
#include "LVRUTLCommon/expression/internal/ExprNumericFunctions.h"

#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include <cassert>

namespace lvrutl::internal {
namespace {

// x * times / over, the multiplication first: so dtog(90) is exactly 100 and gtod(100) exactly
// 90. Dividing by one changes nothing, which leaves rtod and dtor one multiplication each.
struct AngleUnit {
    LVRUTL_EXPR_OP op;
    double times;
    double over;
};

constexpr AngleUnit kAngleUnits[] = {
    {LVRUTL_OP_RTOD, kExprDegreesPerRadian, 1.0},
    {LVRUTL_OP_DTOR, kExprRadiansPerDegree, 1.0},
    {LVRUTL_OP_RTOG, 200.0, kExprPi},
    {LVRUTL_OP_GTOR, kExprPi, 200.0},
    {LVRUTL_OP_GTOD, 90.0, 100.0},
    {LVRUTL_OP_DTOG, 100.0, 90.0},
};

const AngleUnit* FindAngleUnit(LVRUTL_EXPR_OP op) {
    for (const AngleUnit& row : kAngleUnits) {
        if (row.op == op)
            return &row;
    }
    return nullptr;
}

// The modes of ConvertRadianToAngle that the two built-ins use.
constexpr int kRadiansToPacked = 2;  // seconds rounded to whole seconds
constexpr int kPackedToRadians = 4;

}  // namespace

bool ExprEvalAngleUnit(const ExprOperation& op, LVRUTLExprValue* result) {
    const AngleUnit* unit = FindAngleUnit(op.node->op);
    assert(unit != nullptr && "a code without an angle unit reached its handler");
    const double scaled = ExprRealOf(op.a) * unit->times;
    ExprSetReal(result, scaled / unit->over);
    return true;
}

bool ExprEvalPackedAngle(const ExprOperation& op, LVRUTLExprValue* result) {
    const double x = ExprRealOf(op.a);
    int status = 0;
    double angle = 0.0;
    if (op.node->op == LVRUTL_OP_DEGTODMS) {
        angle = LVRUTLConversionFunctions::ConvertRadianToAngle(kRadiansToPacked,
                                                                x * kExprRadiansPerDegree, &status);
    } else {
        angle = LVRUTLConversionFunctions::ConvertRadianToAngle(kPackedToRadians, x, &status) *
                kExprDegreesPerRadian;
    }
    if (status < 0)
        return false;
    ExprSetReal(result, angle);
    return true;
}

}  // namespace lvrutl::internal
