// format() writes a real without printf in every rounding mode when rounding cuts nothing off
// (the digits asked for hold the whole binary fraction), and leaves it to printf otherwise. These
// tests set each directed mode and compare format() with printf on reals whose binary fractions
// end at, before and after the decimals asked for, and on reals of everyday magnitudes.

#include "ExprEvalTestSupport.h"
#include "ExprTestHost.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

using LVR = LVRUTLExpression;

// Sets a rounding mode for its lifetime.
class ScopedRounding {
public:
    explicit ScopedRounding(int mode) : previous_(std::fegetround()) {
        set_ = std::fesetround(mode) == 0;
    }
    ~ScopedRounding() { std::fesetround(previous_); }
    ScopedRounding(const ScopedRounding&) = delete;
    ScopedRounding& operator=(const ScopedRounding&) = delete;

    bool set() const { return set_; }

private:
    int previous_;
    bool set_ = false;
};

class ExprFixedDecimalsModes : public ::testing::TestWithParam<int> {
protected:
    ExprFixedDecimalsModes() : tree_(host_, Parse("format(x, w, p)")) {}
    ~ExprFixedDecimalsModes() override { LVR::ExprCleanup(&chain_); }

    // format(x, w, p) against printf's "%*.*f" (with '#' for p = 0) for p from 0 to 20.
    void ExpectPrintfText(double x, int width) {
        host_.variables["x"] = x;
        host_.variables["w"] = width;
        for (int decimals = 0; decimals <= 20; ++decimals) {
            host_.variables["p"] = decimals;
            ZURUnicodeString text;
            ASSERT_TRUE(
                LVR::ExprEvalString(host_.hooks(), host_.ctx(), tree_.get(), text, &chain_));
            char expected[512];
            std::snprintf(expected, sizeof expected, decimals == 0 ? "%#*.*f" : "%*.*f", width,
                          decimals, x);
            char bits[64];
            std::snprintf(bits, sizeof bits, "%a", x);
            ASSERT_EQ(std::string(text.ConvertToChar()), expected)
                << "x = " << bits << ", decimals " << decimals;
        }
    }

private:
    LVRUTL_EXPR* Parse(const char* text) {
        host_.acceptAllVariableNames = true;
        LVRUTL_EXPR* tree = nullptr;
        EXPECT_TRUE(LVR::ExprValidate(host_.hooks(), host_.ctx(), &text, &tree));
        return tree;
    }

    ExprTestHost host_;
    exprtest::Tree tree_;
    LVRUTLExprValue* chain_ = nullptr;
};

TEST_P(ExprFixedDecimalsModes, FormatPrintsAsPrintfDoes) {
    ScopedRounding rounding(GetParam());
    ASSERT_TRUE(rounding.set());
    for (const double x : {0.0, -0.0, 0.5, -2.5, 0.125, -0.375, 1e-300, 4503599627370495.5}) {
        ExpectPrintfText(x, 0);
        if (HasFatalFailure())
            return;
    }
    std::mt19937_64 random(20250301);
    std::uniform_real_distribution<double> everyday(-1e5, 1e5);
    std::uniform_int_distribution<int> places(0, 12);
    for (int i = 0; i < 150; ++i) {
        const double k = std::floor(everyday(random));
        // Binary fractions that end within the decimals asked for print exactly; the rest round.
        for (const double x :
             {std::ldexp(k + 0.5, -places(random)), k / 1000.0, everyday(random)}) {
            ExpectPrintfText(x, i % 3 == 0 ? 12 : 0);
            if (HasFatalFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DirectedModes, ExprFixedDecimalsModes,
                         ::testing::Values(FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO),
                         [](const ::testing::TestParamInfo<int>& mode) {
                             switch (mode.param) {
                                 case FE_UPWARD:
                                     return "Upward";
                                 case FE_DOWNWARD:
                                     return "Downward";
                                 default:
                                     return "TowardZero";
                             }
                         });

}  // namespace
