#include "BenchEngine.h"

namespace lvrbench {

// Built in place of ExprtkEngine.cpp and TinyexprEngine.cpp when the configure step found no
// ../shared/peers folder beside the checkout.
std::unique_ptr<BenchEngine> MakeExprtkEngine() {
    return MakeAbsentEngine("exprtk was not found at configure time (../shared/peers/exprtk.hpp)");
}

std::unique_ptr<BenchEngine> MakeTinyexprEngine() {
    return MakeAbsentEngine(
        "tinyexpr was not found at configure time (../shared/peers/tinyexpr.c)");
}

}  // namespace lvrbench
