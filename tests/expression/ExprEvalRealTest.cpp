#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "ExprEvalTestSupport.h"
#include "ExprTestHost.h"
#include "support/ScopedReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using LVR = LVRUTLExpression;
using exprtest::NegateOver;
using exprtest::Tree;
using exprtest::Var;

// ExprEvalReal passes numbers between numeric codes without value records. Whatever the formula,
// its answer must be that of the value read as a real: the same success, the same real to the
// bit, the same hook calls and the same reports.
struct Outcome {
    bool ok = false;
    double real = -1.0;
    std::vector<int> hookCalls;
    std::vector<std::string> reports;
};

std::vector<int> CallsOf(const ExprTestHost::HookCounts& c) {
    return {c.variableEvalString,   c.externalFunctionEvalString, c.variableType, c.variableEval,
            c.externalFunctionType, c.externalFunctionEval,       c.productType,  c.productEval};
}

void DefineVariables(ExprTestHost& host) {
    host.variables["i"] = 3;
    host.variables["r"] = 2.5;
    host.variables["s"] = std::string("1.25");
    host.variables["w"] = std::string("abc");
    host.variables["t"] = true;
    host.variables["n"] = std::monostate();
    host.variables["gone"] = 0;
}

enum class Path { kThroughValue, kAsReal };

// root evaluated once by the path asked for; the host's variable "gone" is undefined by then,
// so its hook fails.
Outcome Evaluate(ExprTestHost& host, LVRUTL_EXPR* root, Path path) {
    host.variables.erase("gone");
    host.counts = {};
    LVRUTLExprValue* chain = nullptr;
    Outcome outcome;
    {
        const lvrutltest::ScopedReports reports;
        if (path == Path::kAsReal) {
            outcome.ok = LVR::ExprEvalReal(host.hooks(), host.ctx(), root, &outcome.real, &chain);
        } else {
            LVRUTLExprValue* value = LVR::ExprEvalValue(host.hooks(), host.ctx(), root, &chain);
            outcome.ok = value != nullptr;
            if (outcome.ok) {
                outcome.real = LVR::ExprValueReal(value);
                LVR::ExprValueDelete(value, &chain);
            }
        }
        outcome.reports = reports.ErrorSubjects();
    }
    outcome.hookCalls = CallsOf(host.counts);
    LVR::ExprCleanup(&chain);
    return outcome;
}

Outcome EvaluateText(const char* text, bool stringHooks, Path path) {
    ExprTestHost host;
    DefineVariables(host);
    if (stringHooks)
        host.UseStringHooks();
    const char* cursor = text;
    LVRUTL_EXPR* root = nullptr;
    EXPECT_TRUE(LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, &root)) << text;
    const Tree tree(host, root);
    return Evaluate(host, root, path);
}

::testing::AssertionResult Same(const Outcome& expected, const Outcome& got) {
    const bool sameReal =
        std::isnan(expected.real)
            ? std::isnan(got.real)
            : got.real == expected.real && std::signbit(got.real) == std::signbit(expected.real);
    if (got.ok != expected.ok)
        return ::testing::AssertionFailure()
               << "success " << got.ok << ", expected " << expected.ok;
    if (!sameReal)
        return ::testing::AssertionFailure()
               << "real " << got.real << ", expected " << expected.real;
    if (got.hookCalls != expected.hookCalls)
        return ::testing::AssertionFailure() << "other hook calls";
    if (got.reports != expected.reports)
        return ::testing::AssertionFailure()
               << got.reports.size() << " reports, expected " << expected.reports.size();
    return ::testing::AssertionSuccess();
}

TEST(ExprEvalReal, AnswersAsTheValueReadAsAReal) {
    const char* const formulas[] = {
        // Leaves and variables of every type, a failing one, computed names.
        "1.5",
        "7",
        "\"2.5\"",
        "\"abc\"",
        "i + r + s + t + n",
        "w * 2",
        "gone + 1",
        "-gone",
        "var(\"r\") * 2",
        "var(\"i\" . \"\") + 1",
        "var(\"gone\")",
        // Arithmetic, its failures and the math-error rule.
        "i * 2 + r - s / 4",
        "-s",
        "-0.0",
        "s ** 2",
        "i % 2.5",
        "r / 0",
        "i % 0",
        "(-8) ** 0.5",
        "1 + 10 ** 400",
        "1 + sqrt(-1)",
        // The numeric built-ins.
        "sin(r) + cos(s) + tan(1) + asin(0.5) + acos(0.5) + atan(1)",
        "atan2(s, i) + atan2d(1, -1)",
        "sind(30) + cosd(60) + tand(45) + asind(1) + acosd(0) + atand(1)",
        "exp(1000)",
        "exp2(3) + exp10(2) + log2(8) + log10(100) + log(e())",
        "log(0)",
        "int(-2.5) + frac(2.5) + floor(r) + ceil(r) + nint(2.5) + nint(-0.4)",
        "real(s) + pi()",
        "cut(r, 1, 2) + cutlo(r, 5) + cuthi(r, 0) + scale(r, 2, 1)",
        "min(i, s, r) + max(\"9\", i)",
        "min(1, sqrt(-1), gone)",
        "abs(-r) + sign(r, -1) + sign(r, -0.0)",
        "rtod(1) + dtor(90) + rtog(1) + gtor(100) + gtod(100) + dtog(90)",
        "degtodms(57.2958) + dmstodeg(57.1745)",
        "degtodms(1e300)",
        // Codes of other types beneath and above numeric ones.
        "integer(2.7) * 2",
        "i . r",
        "(i < r) + (t && s) + (w == \"abc\")",
        "strlen(w) / 2",
        "i > 2 ? r : i",
        "i > 2 ? i : t",
        "t ? 1 : 2",
        "r > 100 ? 1.5 : 2",
        "t ? w : 1",
        "gone ? 1 : 2",
        "t ? gone : 1.5",
        "cputime()",
        "answer() + nargs(1, 2)",
        "i ^ 5",
    };
    for (const bool stringHooks : {false, true}) {
        for (const char* text : formulas) {
            SCOPED_TRACE(std::string(text) + (stringHooks ? " (string hooks)" : ""));
            EXPECT_TRUE(Same(EvaluateText(text, stringHooks, Path::kThroughValue),
                             EvaluateText(text, stringHooks, Path::kAsReal)));
        }
    }
}

// A tree deeper than any the parser builds fails on both paths, and a tree at the limit succeeds
// on both.
TEST(ExprEvalReal, RefusesTheSameDepths) {
    for (const int negations : {150, 199, 200, 300}) {
        SCOPED_TRACE(negations);
        ExprTestHost host;
        DefineVariables(host);
        const Tree tree(host, NegateOver(negations, Var("r")));
        EXPECT_TRUE(Same(Evaluate(host, tree.get(), Path::kThroughValue),
                         Evaluate(host, tree.get(), Path::kAsReal)));
    }
}

// A null tree fails without a report and leaves the output alone, as in value mode.
TEST(ExprEvalReal, ANullTreeFails) {
    ExprTestHost host;
    LVRUTLExprValue* chain = nullptr;
    const lvrutltest::ScopedReports reports;
    double out = 7.5;
    EXPECT_FALSE(LVR::ExprEvalReal(host.hooks(), host.ctx(), nullptr, &out, &chain));
    EXPECT_EQ(out, 7.5);
    EXPECT_TRUE(reports.empty());
    LVR::ExprCleanup(&chain);
}

}  // namespace
