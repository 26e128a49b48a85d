#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "ExprEvalTestSupport.h"
#include "ExprTestHost.h"
#include "support/ParseOrFail.h"
#include "support/ScopedReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace {

using lvrutltest::ParseOrFail;
using LVR = LVRUTLExpression;
using exprtest::Evaluate;
using exprtest::Tree;
using ::testing::ElementsAreArray;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

// Equal as IEEE values are told apart by a program: every NaN alike, -0.0 apart from 0.0.
::testing::AssertionResult Identical(double expected, double got) {
    const bool same = std::isnan(expected)
                          ? std::isnan(got)
                          : got == expected && std::signbit(got) == std::signbit(expected);
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << got << (std::signbit(got) ? " (sign bit set)" : "") << ", expected "
           << expected;
}

// The numeric built-ins as formulas write them, against a host whose variables hold the IEEE
// values that arithmetic alone does not produce from text.
class ExprNumericFunctions : public ::testing::Test {
protected:
    ExprNumericFunctions() {
        host.variables["inf"] = kInf;
        host.variables["nan"] = kNaN;
        host.variables["nothing"] = std::monostate();
    }
    ~ExprNumericFunctions() override { LVR::ExprCleanup(&chain); }

    // The real that text evaluates to, after checking that value and type mode both call it a
    // real; NaN when the evaluation fails or yields another type.
    double RealOf(const char* text) {
        Tree tree(host, ParseOrFail(host, text));
        EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain),
                  LVRUTL_TYPE_REAL);
        const exprtest::Evaluated got = Evaluate(host, tree.get(), &chain);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.type, LVRUTL_TYPE_REAL);
        const double* real = std::get_if<double>(&got.value);
        return real != nullptr ? *real : kNaN;
    }

    ExprTestHost host;
    LVRUTLExprValue* chain = nullptr;
};

TEST_F(ExprNumericFunctions, ExactResults) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        // Trigonometry where the results are exact doubles; atan2 takes the ordinate first.
        {"sin(0)", 0.0},
        {"sin(-0.0)", -0.0},
        {"cos(0)", 1.0},
        {"tan(0)", 0.0},
        {"asin(1)", kHalfPi},
        {"acos(-1)", kPi},
        {"atan(1)", 0.7853981633974483},
        {"atan2(0, -1)", kPi},
        // A zero ordinate with its sign bit set still gives the upper end of (-pi, pi] for a
        // negative abscissa, in every unit built on atan2; for a positive one it keeps its sign.
        {"atan2(-0.0, -1)", kPi},
        {"atan2(-0.0, -0.0)", kPi},
        {"atan2(-0.0, -inf)", kPi},
        {"atan2d(-0.0, -1)", 180.0},
        {"rtog(atan2(-0.0, -1))", 200.0},
        {"atan2(-0.0, 1)", -0.0},
        {"atan2(-0.0, 0)", -0.0},
        {"atan2(1, 0)", kHalfPi},
        {"atan2(0, 1)", 0.0},
        {"atan2(-1, 0)", -kHalfPi},
        {"sind(30)", 0.49999999999999994},
        {"sind(90)", 1.0},
        {"cosd(0)", 1.0},
        {"tand(0)", 0.0},
        {"asind(1)", 90.0},
        {"acosd(-1)", 180.0},
        {"atand(1)", 45.0},
        {"atan2d(1, 0)", 90.0},
        {"atan2d(0, -1)", 180.0},
        // Exponentials and logarithms.
        {"exp(0)", 1.0},
        {"exp2(10)", 1024.0},
        {"exp2(-1)", 0.5},
        {"exp10(3)", 1000.0},
        {"exp10(-1)", 0.1},
        {"log(1)", 0.0},
        {"log2(8)", 3.0},
        {"log10(1000)", 3.0},
        {"log(inf)", kInf},
        {"log(nan)", kNaN},
        // Square root: -0.0 and NaN pass, and only the routine's own errno counts, not the one
        // that reading "1e999" as a number leaves behind.
        {"sqrt(4)", 2.0},
        {"sqrt(-0.0)", -0.0},
        {"sqrt(nan)", kNaN},
        {"sqrt(inf)", kInf},
        {"sqrt(\"16abc\")", 4.0},
        {"sqrt(\"1e999\")", kInf},
        // int and frac split with modf, keeping the sign of x.
        {"int(-2.7)", -2.0},
        {"int(2.7)", 2.0},
        {"int(-0.3)", -0.0},
        {"frac(-2.7)", -2.7 + 2.0},
        {"frac(2.5)", 0.5},
        {"frac(-3)", -0.0},
        {"floor(-2.5)", -3.0},
        {"ceil(-2.5)", -2.0},
        {"ceil(-0.5)", -0.0},
        {"floor(inf)", kInf},
        // nint: halves toward zero, whole numbers unchanged, a zero keeps the sign of x.
        {"nint(2.5)", 2.0},
        {"nint(-2.5)", -2.0},
        {"nint(0.5)", 0.0},
        {"nint(-0.5)", -0.0},
        {"nint(2.6)", 3.0},
        {"nint(-2.6)", -3.0},
        {"nint(-3.5)", -3.0},
        {"nint(3.5000001)", 4.0},
        {"nint(1.4999999999999998)", 1.0},
        {"nint(0.49999999999999994)", 0.0},
        {"nint(0)", 0.0},
        {"nint(-0.0)", -0.0},
        {"nint(0.3)", 0.0},
        {"nint(-0.3)", -0.0},
        {"nint(4503599627370497)", 4503599627370497.0},
        {"nint(-4503599627370497)", -4503599627370497.0},
        {"nint(inf)", kInf},
        {"nint(nan)", kNaN},
        // Conversions and constants; arguments of any type are read as reals.
        {"real(\"1e3\")", 1000.0},
        {"real(\"abc\")", 0.0},
        {"real(1 < 2)", 1.0},
        {"real(nothing)", 0.0},
        {"cos(nothing)", 1.0},
        {"pi()", kPi},
        {"e()", 2.718281828459045},
        // Clamping: the lower bound is tested first; NaN bounds are never chosen.
        {"cut(5, 0, 10)", 5.0},
        {"cut(-1, 0, 10)", 0.0},
        {"cut(11, 0, 10)", 10.0},
        {"cut(5, 10, 0)", 10.0},
        {"cut(20, 10, 0)", 0.0},
        {"cut(nan, 0, 1)", kNaN},
        {"cut(5, nan, nan)", 5.0},
        {"cut(-1, nan, 0)", -1.0},
        {"cutlo(1, 2)", 2.0},
        {"cutlo(3, 2)", 3.0},
        {"cutlo(nan, 2)", kNaN},
        {"cutlo(1, nan)", 1.0},
        {"cuthi(3, 2)", 2.0},
        {"cuthi(1, 2)", 1.0},
        {"cuthi(nan, 2)", kNaN},
        {"cuthi(3, nan)", 3.0},
        // scale subtracts, multiplies and adds, in that order.
        {"scale(5, 2, 1)", 9.0},
        {"scale(0.1, 0.7, 1.1)", 0.40000000000000013},
        {"scale(inf, 0, 1)", kNaN},
        // Extremes: ties keep the earlier argument, a later NaN is never chosen.
        {"min(3, 1, 2)", 1.0},
        {"max(2, \"7\", 5)", 7.0},
        {"min(4)", 4.0},
        {"max(\"3\")", 3.0},
        {"min(0, -0.0)", 0.0},
        {"min(-0.0, 0)", -0.0},
        {"min(nan, 1)", kNaN},
        {"min(1, nan)", 1.0},
        {"max(1, nan, 3)", 3.0},
        {"max(1, inf)", kInf},
        // abs and sign.
        {"abs(-3)", 3.0},
        {"abs(-0.0)", 0.0},
        {"abs(-inf)", kInf},
        {"abs(nan)", kNaN},
        {"sign(-3, 1)", 3.0},
        {"sign(3, -1)", -3.0},
        {"sign(3, -0.0)", 3.0},
        {"sign(-3, nan)", 3.0},
        {"sign(-0.0, 1)", 0.0},
        {"sign(0, -1)", -0.0},
        // Angle units: the multiplication comes first.
        {"rtod(pi())", 180.0},
        {"dtor(180)", kPi},
        {"rtog(pi())", 200.0},
        {"gtor(200)", kPi},
        {"dtog(90)", 100.0},
        {"gtod(100)", 90.0},
        {"rtod(inf)", kInf},
        {"dtog(nan)", kNaN},
        // Packed degrees, minutes and seconds.
        {"degtodms(57.29577951308232)", 57.1745},
        {"degtodms(-30.5)", -30.3},
        {"degtodms(0)", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(Identical(c.expected, RealOf(c.text)));
    }
}

// Where the last bits are the mathematics library's to choose.
TEST_F(ExprNumericFunctions, ResultsToTheLastFewBits) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"sin(pi() / 6)", 0.5},
        {"cos(pi() / 3)", 0.5},
        {"tan(pi() / 4)", 1.0},
        {"cosd(60)", 0.5},
        {"tand(45)", 1.0},
        {"acosd(0.5)", 60.0},
        {"exp(1)", 2.718281828459045},
        {"log(e())", 1.0},
        {"atan2(\"1e999\", 1)", kHalfPi},
        {"dmstodeg(57.1745)", 57.0 + 17.0 / 60.0 + 45.0 / 3600.0},
        {"dmstodeg(10.6060)", 11.016666666666667},
        {"dmstodeg(-30.3)", -30.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(RealOf(c.text), c.expected);
    }
}

TEST_F(ExprNumericFunctions, IntegerTruncatesTowardZero) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"integer(-2.7)", -2},
        {"integer(2.7)", 2},
        {"integer(\"42abc\")", 42},
        {"integer(\"2.9\")", 2},
        {"integer(1 < 2)", 1},
        {"integer(3e10)", std::numeric_limits<int>::min()},
        {"integer(nan)", std::numeric_limits<int>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Tree tree(host, ParseOrFail(host, c.text));
        EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain), LVRUTL_TYPE_INT);
        const exprtest::Evaluated got = Evaluate(host, tree.get(), &chain);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.value, ExprTestValue(c.expected));
    }
}

// A routine that sets errno fails the evaluation under the function's own name (log2 under the
// logarithm's); a packed angle that cannot be converted fails without a report; a failing
// argument fails its caller, reported once, where it arose.
TEST_F(ExprNumericFunctions, Failures) {
    const struct {
        const char* text;
        std::vector<std::string> subjects;
    } cases[] = {
        {"sqrt(-1)", {"SQRT"}},
        {"log(0)", {"LOG"}},
        {"log(-1)", {"LOG"}},
        {"log2(0)", {"LOG"}},
        {"log10(-1)", {"LOG10"}},
        {"asin(1.5)", {"ASIN"}},
        {"acos(-2)", {"ACOS"}},
        {"asind(2)", {"ASIND"}},
        {"acosd(-2)", {"ACOSD"}},
        {"exp(1000)", {"EXP"}},
        {"exp(-1000)", {"EXP"}},
        {"exp2(2000)", {"EXP2"}},
        {"exp10(400)", {"EXP10"}},
        {"sin(inf)", {"SIN"}},
        {"cos(inf)", {"COS"}},
        {"tan(inf)", {"TAN"}},
        {"sind(inf)", {"SIND"}},
        {"cosd(inf)", {"COSD"}},
        {"tand(inf)", {"TAND"}},
        {"atan2(1e-308, 1e308)", {"ATAN2"}},
        {"atan2d(1e-308, 1e308)", {"ATAN2D"}},
        {"dmstodeg(10.6100)", {}},
        {"dmstodeg(-10.6100)", {}},
        {"dmstodeg(10.0061)", {}},
        {"dmstodeg(inf)", {}},
        {"degtodms(nan)", {}},
        {"degtodms(1e300)", {}},
        {"int(sqrt(-1))", {"SQRT"}},
        {"nint(log(0))", {"LOG"}},
        {"cut(1, 0, exp(1000))", {"EXP"}},
        {"max(1, 2, 1 / 0)", {""}},
        {"abs(degtodms(nan))", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Tree tree(host, ParseOrFail(host, c.text));
        const lvrutltest::ScopedReports reports;
        const exprtest::Evaluated got = Evaluate(host, tree.get(), &chain);
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.type, LVRUTL_TYPE_NULL);
        EXPECT_THAT(reports.ErrorSubjects(), ElementsAreArray(c.subjects));
    }
}

// Each argument of min and max goes back to the chain before the next one is evaluated, and the
// first failing argument ends the walk. (Texts, since numbers pass as reals without a record.)
TEST_F(ExprNumericFunctions, ExtremesTakeTheirArgumentsOneAtATime) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"min(\"5\", \"4\", \"3\", \"2\", \"1\", \"0\")", 0.0},
        {"max(\"0\", \"1\", \"2\", \"3\", \"4\", \"5\")", 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LVRUTLExprValue* fresh = nullptr;
        Tree tree(host, ParseOrFail(host, c.text));
        const exprtest::Evaluated got = Evaluate(host, tree.get(), &fresh);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.value, ExprTestValue(c.expected));
        EXPECT_EQ(exprtest::ChainLength(fresh), 2u) << "the result and one argument at a time";
        LVR::ExprCleanup(&fresh);
    }

    Tree stopped(host, ParseOrFail(host, "min(1, sqrt(-1), answer())"));
    const lvrutltest::ScopedReports reports;
    EXPECT_FALSE(Evaluate(host, stopped.get(), &chain).ok);
    EXPECT_EQ(host.counts.externalFunctionEval, 0);
}

// srandom reseeds the process's generator and then draws; frandom, srandom and Randomf all draw
// rand() * 2^-31 from that one sequence.
TEST_F(ExprNumericFunctions, SrandomRepeatsTheSequenceThatFrandomDraws) {
    const double seeded = RealOf("srandom(7)");
    const double second = RealOf("frandom()");
    const double third = RealOf("frandom()");

    std::srand(7);
    EXPECT_EQ(seeded, std::rand() / 2147483648.0);
    EXPECT_EQ(second, std::rand() / 2147483648.0);

    EXPECT_EQ(RealOf("srandom(7)"), seeded);
    EXPECT_EQ(LVR::Randomf(), second);
    EXPECT_EQ(RealOf("frandom()"), third);

    for (double drawn : {seeded, second, third}) {
        EXPECT_GE(drawn, 0.0);
        EXPECT_LT(drawn, 1.0);
    }
}

TEST_F(ExprNumericFunctions, TypeModeLeavesTheGeneratorAlone) {
    const double first = RealOf("srandom(11)");
    const double next = RealOf("frandom()");

    RealOf("srandom(11)");
    for (const char* text : {"frandom()", "srandom(3)", "max(frandom(), srandom(5))"}) {
        Tree tree(host, ParseOrFail(host, text));
        EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain), LVRUTL_TYPE_REAL)
            << text;
    }
    EXPECT_EQ(RealOf("frandom()"), next);
    EXPECT_NE(first, next);
}

}  // namespace
