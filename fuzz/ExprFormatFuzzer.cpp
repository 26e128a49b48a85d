// Fuzz target: sprintf and format. The input is a real x, a width w and a decimals count p, then
// the format text of sprintf; trees for sprintf(text, x), format(x, p) and format(x, w, p) are
// built and evaluated. The format text is the formula writer's, so nothing it holds may make
// the printer read or write past what the call passed; the printed text must honour the width
// and the decimal point that format promises.

#include "FuzzInput.h"
#include "FuzzReports.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

using LVR = LVRUTLExpression;
using lvrfuzz::Require;

LVRUTL_EXPR* Call(LVRUTL_EXPR_OP op, std::initializer_list<LVRUTL_EXPR*> args) {
    LVRUTL_EXPR* call = LVR::ExprInternalFunction(op);
    for (LVRUTL_EXPR* arg : args)
        LVR::ExprFunctionAddArg(call, arg);
    return call;
}

// The tree's value as text; false when the evaluation fails.
bool Print(LVRUTL_EXPR* tree, std::string& text) {
    LVRUTLExprValue* chain = nullptr;
    ZURUnicodeString printed;
    const bool ok = LVR::ExprEvalString(nullptr, nullptr, tree, printed, &chain);
    LVR::ExprCleanup(&chain);
    LVR::ExprDestroy(nullptr, nullptr, tree);
    text.assign(printed.ConvertToChar(), static_cast<std::size_t>(printed.GetLengthInByte()));
    return ok;
}

// A printed format: at least w characters, and a decimal point exactly when p is not negative
// (an infinity or a NaN prints without one).
void CheckFormat(const std::string& text, double x, std::int32_t w, std::int32_t p) {
    Require(w <= 0 || text.size() >= static_cast<std::size_t>(w), "format fills its field");
    if (!std::isfinite(x))
        return;
    const bool hasPoint = text.find('.') != std::string::npos;
    Require(hasPoint == (p >= 0), "format writes the decimal point unless p is negative");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lvrfuzz::CheckEveryReport();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lvrfuzz::ByteReader reader(data, size);
    const double x = reader.Real();
    const std::int32_t w = reader.Int();
    const std::int32_t p = reader.Int();
    const std::string format = reader.Rest();

    std::string text;
    Print(Call(LVRUTL_OP_SPRINTF, {LVR::ExprString(ZURUnicodeString(format.data(), format.size())),
                                   LVR::ExprNumber(x)}),
          text);
    if (Print(Call(LVRUTL_OP_FORMAT, {LVR::ExprNumber(x), LVR::ExprInteger(p)}), text))
        CheckFormat(text, x, 0, p);
    if (Print(
            Call(LVRUTL_OP_FORMAT, {LVR::ExprNumber(x), LVR::ExprInteger(w), LVR::ExprInteger(p)}),
            text)) {
        CheckFormat(text, x, w, p);
    }
    return 0;
}
