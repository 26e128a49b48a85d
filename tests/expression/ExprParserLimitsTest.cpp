#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprLimits.h"

#include "ExprParseTestSupport.h"
#include "ExprTestHost.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using LVR = LVRUTLExpression;
using lvrutl::internal::kExprMaxNesting;
using lvrutl::internal::kExprMaxTreeDepth;
using parsetest::Repeat;

// A way of nesting text: the text nested the given number of levels deep.
struct NestingForm {
    const char* name;
    std::string (*text)(int levels);
};

const NestingForm kNestingForms[] = {
    {"parentheses", [](int n) { return Repeat("(", n) + "1" + Repeat(")", n); }},
    {"prefix operators", [](int n) { return Repeat("-", n) + "1"; }},
    {"exponents", [](int n) { return Repeat("2 ** ", n) + "2"; }},
    {"call arguments", [](int n) { return Repeat("abs(", n) + "1" + Repeat(")", n); }},
    {"subscripts", [](int n) { return Repeat("a[", n) + "1" + Repeat("]", n); }},
    {"indirect references", [](int n) { return Repeat("*", n) + "x"; }},
    {"then-branches", [](int n) { return Repeat("1 ? ", n) + "1" + Repeat(" : 1", n); }},
    {"else-branches", [](int n) { return Repeat("1 ? 1 : ", n) + "1"; }},
};

// A left-associative chain of the given number of terms, a tree that many levels deep.
std::string Chain(int terms) {
    return "1" + Repeat(" + 1", terms - 1);
}

struct Outcome {
    LVRUTL_PARSE_STATUS status;
    std::size_t reports;
    bool consumedAll;
};

// Parses text on a thread with the small stack, building the tree or not.
Outcome ParseOnSmallStack(const std::string& text, bool build) {
    Outcome outcome{};
    parsetest::RunOnStack(parsetest::kSmallStack, [&] {
        ExprTestHost host;
        host.acceptAllVariableNames = true;
        parsetest::ScopedReports reports;
        const parsetest::Parsed parsed =
            parsetest::ParseWith(LVR::ParseConditional, host, text, build);
        outcome = Outcome{parsed.status, reports.reports.size(), parsed.rest.empty()};
    });
    return outcome;
}

void ExpectParses(const std::string& text) {
    for (const bool build : {true, false}) {
        SCOPED_TRACE(build ? "building" : "not building");
        const Outcome outcome = ParseOnSmallStack(text, build);
        EXPECT_EQ(outcome.status, LVRUTL_PARSE_OK);
        EXPECT_TRUE(outcome.consumedAll);
        EXPECT_EQ(outcome.reports, 0u);
    }
}

void ExpectRejected(const std::string& text) {
    for (const bool build : {true, false}) {
        SCOPED_TRACE(build ? "building" : "not building");
        const Outcome outcome = ParseOnSmallStack(text, build);
        EXPECT_EQ(outcome.status, LVRUTL_PARSE_ERROR);
        EXPECT_GT(outcome.reports, 0u);
    }
}

TEST(ExprParserLimits, NestingUpToTheLimitParsesOnASmallStack) {
    for (const NestingForm& form : kNestingForms) {
        SCOPED_TRACE(form.name);
        ExpectParses(form.text(kExprMaxNesting));
    }
}

TEST(ExprParserLimits, DeeperNestingFailsWithAReport) {
    for (const NestingForm& form : kNestingForms) {
        SCOPED_TRACE(form.name);
        ExpectRejected(form.text(kExprMaxNesting + 1));
        ExpectRejected(form.text(1000000));
    }
}

TEST(ExprParserLimits, ChainsAreBoundedByTheTreeDepth) {
    ExpectParses(Chain(kExprMaxTreeDepth));
    ExpectRejected(Chain(kExprMaxTreeDepth + 1));
    ExpectRejected(Chain(1000000));
    // A variable is two levels, its name and the reference.
    ExpectParses(Repeat("x . ", kExprMaxTreeDepth - 2) + "x");
    ExpectRejected(Repeat("x . ", kExprMaxTreeDepth - 1) + "x");
}

// The height of a tree counts its levels whatever built them: a chain inside a call is one
// level deeper than the chain alone.
TEST(ExprParserLimits, TreeDepthAddsUpAcrossNesting) {
    ExpectParses("abs(" + Chain(kExprMaxTreeDepth - 1) + ")");
    ExpectRejected("abs(" + Chain(kExprMaxTreeDepth) + ")");
    ExpectRejected("-(" + Chain(kExprMaxTreeDepth) + ")");
    ExpectRejected("a[" + Chain(kExprMaxTreeDepth - 1) + "]");
}

// The chain fails where its last term ends, before the operator that follows.
TEST(ExprParserLimits, TooDeepChainReportsWhereItStopped) {
    ExprTestHost host;
    parsetest::ScopedReports reports;
    const parsetest::Parsed parsed = parsetest::ParseWith(
        LVR::ParseConditional, host, Chain(kExprMaxTreeDepth + 1) + " < 2", true);
    EXPECT_EQ(parsed.status, LVRUTL_PARSE_ERROR);
    EXPECT_EQ(parsed.dump, "");
    EXPECT_EQ(reports.Subjects(), std::vector<std::string>{" < 2"});
    EXPECT_EQ(parsed.rest, " < 2");
}

}  // namespace
