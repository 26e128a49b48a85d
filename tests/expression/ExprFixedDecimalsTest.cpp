// format() writes most reals without the C library's printf, which must not change a single
// character: every text is compared with the printf form that format() documents, on chosen
// boundaries (halves that tie, values just beside a tie, the signs of zero, subnormals, the
// edges of 64 bits) and on random reals of every magnitude, at every precision, with the point
// that a precision of 0 asks for, and with a width, in every rounding mode.

#include "ExprEvalTestSupport.h"
#include "ExprTestHost.h"
#include "support/ParseOrFail.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using LVR = LVRUTLExpression;

constexpr int kWidths[] = {0, 9, 30};
constexpr int kMostDecimals = 20;

// The printf form that format(x, w, p) documents.
std::string PrintfForm(double x, int width, int decimals) {
    const char* form = decimals == 0 ? "%#*.*f" : "%*.*f";
    char text[512];
    std::snprintf(text, sizeof text, form, width, decimals > 0 ? decimals : 0, x);
    return text;
}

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

class ExprFixedDecimals : public ::testing::Test {
protected:
    ExprFixedDecimals()
        : tree_(host_, lvrutltest::ParseOrFail(AcceptingAllNames(host_), "format(x, w, p)")) {}
    ~ExprFixedDecimals() override { LVR::ExprCleanup(&chain_); }

    // format(x, w, p) compared with the printf form at every precision from -1 up and every
    // width.
    void ExpectPrintfText(double x) {
        for (const int width : kWidths) {
            ExpectPrintfTextAtWidth(x, width, -1);
            if (HasFatalFailure())
                return;
        }
    }

    // The same at one width, for every precision from fewestDecimals up.
    void ExpectPrintfTextAtWidth(double x, int width, int fewestDecimals) {
        host_.variables["x"] = x;
        host_.variables["w"] = width;
        for (int decimals = fewestDecimals; decimals <= kMostDecimals; ++decimals) {
            host_.variables["p"] = decimals;
            ZURUnicodeString text;
            ASSERT_TRUE(
                LVR::ExprEvalString(host_.hooks(), host_.ctx(), tree_.get(), text, &chain_));
            char bits[64];
            std::snprintf(bits, sizeof bits, "%a", x);
            ASSERT_EQ(std::string(text.ConvertToChar()), PrintfForm(x, width, decimals))
                << "x = " << bits << ", width " << width << ", decimals " << decimals;
        }
    }

private:
    // The host of the fixture, which takes every variable name.
    static ExprTestHost& AcceptingAllNames(ExprTestHost& host) {
        host.acceptAllVariableNames = true;
        return host;
    }

    ExprTestHost host_;
    exprtest::Tree tree_;
    LVRUTLExprValue* chain_ = nullptr;
};

double FromBits(std::uint64_t bits) {
    double x = 0.0;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

TEST_F(ExprFixedDecimals, ChosenBoundariesPrintAsPrintfDoes) {
    const double subnormal = std::numeric_limits<double>::denorm_min();
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             1.5,
                             2.5,
                             -2.5,
                             0.125,
                             0.375,
                             -0.125,
                             1.005,
                             2.675,
                             0.045,
                             1e-5,
                             -1e-5,
                             0.999999999999,
                             9.5,
                             99.5,
                             0.05,
                             1234.5678,
                             subnormal,
                             -subnormal,
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(),
                             4503599627370495.5,
                             4503599627370497.0,
                             9007199254740993.0,
                             1.8446744073709550e19,
                             1.8446744073709552e19,
                             1e19,
                             123456789.125,
                             std::nextafter(0.125, 1.0),
                             std::nextafter(0.125, 0.0),
                             std::nextafter(2.5, 3.0),
                             std::nextafter(2.5, 2.0),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const double x : values) {
        ExpectPrintfText(x);
        if (HasFatalFailure())
            return;
    }
}

// Uniform bit patterns reach every exponent, subnormals and non-finite values included; reals of
// everyday magnitudes, and decimal and binary fractions whose digits end where printing may
// stop, are where format() is used and where rounding has to be exact.
TEST_F(ExprFixedDecimals, RandomRealsPrintAsPrintfDoes) {
    std::mt19937_64 random(20240917);
    std::uniform_real_distribution<double> everyday(-1e6, 1e6);
    std::uniform_int_distribution<int> places(0, 17);
    for (int i = 0; i < 300; ++i) {
        const double k = std::floor(everyday(random));
        for (const double x :
             {FromBits(random()), everyday(random), k / std::pow(10.0, places(random)),
              std::ldexp(k + 0.5, -places(random))}) {
            ExpectPrintfText(x);
            if (HasFatalFailure())
                return;
        }
    }
}

// format() writes a real without printf in every rounding mode when rounding cuts nothing off
// (the digits asked for hold the whole binary fraction), and leaves it to printf otherwise: each
// directed mode, on reals whose binary fractions end at, before and after the decimals asked for,
// and on reals of everyday magnitudes.
class ExprFixedDecimalsModes : public ExprFixedDecimals,
                               public ::testing::WithParamInterface<int> {};

TEST_P(ExprFixedDecimalsModes, FormatPrintsAsPrintfDoes) {
    const ScopedRounding rounding(GetParam());
    ASSERT_TRUE(rounding.set());
    for (const double x : {0.0, -0.0, 0.5, -2.5, 0.125, -0.375, 1e-300, 4503599627370495.5}) {
        ExpectPrintfTextAtWidth(x, 0, 0);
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
            ExpectPrintfTextAtWidth(x, i % 3 == 0 ? 12 : 0, 0);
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
