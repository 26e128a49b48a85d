// Handlers of the operators (codes 3-36): logic, arithmetic, text joining, shifts, the
// comparisons and the conditional, and of min and max, which fold their operands as add does. Each
// has a shape of ExprEvalInternal.h and owns nothing past its call; one evaluation, one thread. Not
// installed.
#pragma once

#include "LVRUTLCommon/expression/internal/ExprEvalInternal.h"

namespace lvrutl::internal {

bool ExprEvalNot(const ExprOperation& op, LVRUTLExprValue* result);
bool ExprEvalBitnot(const ExprOperation& op, LVRUTLExprValue* result);
bool ExprEvalNegate(LVRUTL_EXPR_OP op, const double* x, double* out);
bool ExprEvalPow(LVRUTL_EXPR_OP op, const double* x, double* out);
// div, mod: both refuse a zero divisor.
bool ExprEvalDivision(LVRUTL_EXPR_OP op, const double* x, double* out);
bool ExprEvalSub(LVRUTL_EXPR_OP op, const double* x, double* out);
// add, mul, min, max: one or more children read as reals, folded left to right by step
// (ExprSum, ExprProduct, ExprMinStep, ExprMaxStep), so min and max keep the earlier of a tie.
template <double (*step)(double, double)>
bool ExprEvalChain(const ExprEvalScope& scope, LVRUTL_EXPR* node, double* out, int level);
bool ExprEvalStrcat(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                    int level);
// shiftl, shiftr.
bool ExprEvalShift(const ExprOperation& op, LVRUTLExprValue* result);
// lt, gt, le, ge, eq, ne: as numbers when both operands are, as texts otherwise.
bool ExprEvalRelational(const ExprOperation& op, LVRUTLExprValue* result);
// strlt, strgt, strle, strge, streq, strne.
bool ExprEvalStringRelational(const ExprOperation& op, LVRUTLExprValue* result);
// cmp, strcmp, strcmp_nc.
bool ExprEvalThreeWay(const ExprOperation& op, LVRUTLExprValue* result);
// bitand, bitor, bitxor.
bool ExprEvalBitwise(const ExprOperation& op, LVRUTLExprValue* result);
// and, or (the second operand only when it decides), xor.
bool ExprEvalLogical(const ExprOperation& op, LVRUTLExprValue* result);
// ifexpr, as a value and read as a real: one rule, the chosen branch stored as the type that
// both branches give.
bool ExprEvalConditional(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                         int level);
bool ExprEvalConditional(const ExprEvalScope& scope, LVRUTL_EXPR* node, double* out, int level);
// The conditional's type in type mode, for a node at level, from its branches' types.
LVRUTL_EXPR_TYPE ExprConditionalType(const ExprEvalScope& scope, LVRUTL_EXPR* node, int level);

}  // namespace lvrutl::internal
