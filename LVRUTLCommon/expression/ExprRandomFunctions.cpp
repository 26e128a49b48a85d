// Random numbers of the expression language, drawn from the standard library's one generator,
// which every evaluation of the process shares without a lock.
#include "LVRUTLCommon/expression/internal/ExprNumericFunctions.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <cstdlib>

namespace lvrutl::internal {
namespace {

// 2^-31 whatever the generator's maximum: with the usual 2^31 - 1 the numbers lie in [0, 1).
constexpr double kRandomScale = 1.0 / 2147483648.0;

}  // namespace

// srandom(n) reseeds first, so it returns the same number for the same n and the frandom() calls
// after it repeat the same sequence.
bool ExprEvalRandom(const ExprOperation& op, LVRUTLExprValue* result) {
    if (op.node->op == LVRUTL_OP_SRANDOM)
        std::srand(static_cast<unsigned>(ExprIntOf(op.a())));
    ExprSetReal(result, LVRUTLExpression::Randomf());
    return true;
}

}  // namespace lvrutl::internal

double LVRUTLExpression::Randomf() {
    return static_cast<double>(std::rand()) * lvrutl::internal::kRandomScale;
}
