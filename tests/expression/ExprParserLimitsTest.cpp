#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprLimits.h"

#include "ExprParseTestSupport.h"
#include "ExprTestHost.h"
#include "support/ScopedReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using LVR = LVRUTLExpression;
using lvrutl::internal::kExprMaxNesting;
using lvrutl::internal::kExprMaxTreeDepth;
using parsetest::Repeat;

// A way of nesting text: the text nested the given number of levels deep, and how deep its tree
// grows, in node levels per nesting level and for the innermost operand.
struct NestingForm {
    const char* name;
    std::string (*text)(int levels);
    int levelsPerNesting;
    int innermostLevels;

    int TreeDepth(int levels) const { return levels * levelsPerNesting + innermostLevels; }

    // The deepest nesting of this form that both limits allow.
    int Deepest() const {
        if (levelsPerNesting == 0)
            return kExprMaxNesting;
        return std::min(kExprMaxNesting, (kExprMaxTreeDepth - innermostLevels) / levelsPerNesting);
    }
};

const NestingForm kNestingForms[] = {
    {"parentheses", [](int n) { return Repeat("(", n) + "1" + Repeat(")", n); }, 0, 1},
    {"prefix operators", [](int n) { return Repeat("-", n) + "1"; }, 1, 1},
    {"exponents", [](int n) { return Repeat("2 ** ", n) + "2"; }, 1, 1},
    {"call arguments", [](int n) { return Repeat("abs(", n) + "1" + Repeat(")", n); }, 1, 1},
    // Each subscript is a variable over its computed name.
    {"subscripts", [](int n) { return Repeat("a[", n) + "1" + Repeat("]", n); }, 2, 1},
    // The innermost variable is two levels, its name and the reference.
    {"indirect references", [](int n) { return Repeat("*", n) + "x"; }, 1, 2},
    {"then-branches", [](int n) { return Repeat("1 ? ", n) + "1" + Repeat(" : 1", n); }, 1, 1},
    {"else-branches", [](int n) { return Repeat("1 ? 1 : ", n) + "1"; }, 1, 1},
};

// Forms where operators wait for each nested operand, each one more frame of the precedence
// climbing until the operand is parsed.
const NestingForm kWaitingForms[] = {
    {"right operands", [](int n) { return Repeat("1 + (", n) + "1" + Repeat(")", n); }, 1, 1},
    {"subscripts of sums", [](int n) { return Repeat("a[1 + ", n) + "1" + Repeat("]", n); }, 3, 1},
    // Ten operators of rising precedence wait at every level.
    {"operators of every level",
     [](int n) { return Repeat("1||1^^1&&1|1&1==1<1>>1+1*(", n) + "1" + Repeat(")", n); }, 10, 1},
};

// text inside enough parentheses to bring its nesting from levels to the nesting limit.
std::string AtTheNestingLimit(const std::string& text, int levels) {
    const int missing = kExprMaxNesting - levels;
    return Repeat("(", missing) + text + Repeat(")", missing);
}

// A left-associative chain of the given number of terms, a tree that many levels deep.
std::string Chain(int terms) {
    return "1" + Repeat(" + 1", terms - 1);
}

struct Outcome {
    LVRUTL_PARSE_STATUS status;
    std::size_t reports;
    bool consumedAll;
};

// Parses text on the calling thread, building the tree or not.
Outcome ParseHere(const std::string& text, bool build) {
    ExprTestHost host;
    host.acceptAllVariableNames = true;
    lvrutltest::ScopedReports reports;
    const parsetest::Parsed parsed = parsetest::ParseWith(LVR::ParseConditional, host, text, build);
    return Outcome{parsed.status, reports.reports().size(), parsed.rest.empty()};
}

// The same on a thread with the small stack.
Outcome ParseOnSmallStack(const std::string& text, bool build) {
    Outcome outcome{};
    parsetest::RunOnStack(parsetest::kSmallStack, [&] { outcome = ParseHere(text, build); });
    return outcome;
}

using Parser = Outcome (*)(const std::string& text, bool build);

void ExpectParses(const std::string& text) {
    for (const bool build : {true, false}) {
        SCOPED_TRACE(build ? "building" : "not building");
        const Outcome outcome = ParseOnSmallStack(text, build);
        EXPECT_EQ(outcome.status, LVRUTL_PARSE_OK);
        EXPECT_TRUE(outcome.consumedAll);
        EXPECT_EQ(outcome.reports, 0u);
    }
}

void ExpectRejected(const std::string& text, Parser parse = ParseOnSmallStack) {
    for (const bool build : {true, false}) {
        SCOPED_TRACE(build ? "building" : "not building");
        const Outcome outcome = parse(text, build);
        EXPECT_EQ(outcome.status, LVRUTL_PARSE_ERROR);
        EXPECT_GT(outcome.reports, 0u);
    }
}

// Every form parses as deep as the limits allow, on its own and brought to the nesting limit,
// where the stack holds the most frames.
TEST(ExprParserLimits, NestingUpToTheLimitsParsesOnASmallStack) {
    for (const NestingForm& form : kNestingForms) {
        SCOPED_TRACE(form.name);
        const int deepest = form.Deepest();
        ASSERT_LE(form.TreeDepth(deepest), kExprMaxTreeDepth);
        ExpectParses(form.text(deepest));
        ExpectParses(AtTheNestingLimit(form.text(deepest), deepest));
    }
}

// One level more fails, whichever limit it passes: the nesting, or the tree depth that most
// forms reach first.
TEST(ExprParserLimits, DeeperNestingFailsWithAReport) {
    for (const NestingForm& form : kNestingForms) {
        SCOPED_TRACE(form.name);
        const int deepest = form.Deepest();
        ExpectRejected(form.text(deepest + 1));
        ExpectRejected("(" + AtTheNestingLimit(form.text(deepest), deepest) + ")");
        ExpectRejected(form.text(kExprMaxNesting + 1));
        ExpectRejected(form.text(1000000));
    }
}

// Operators waiting for nested operands parse to the limits on a small stack, and one level more
// fails; so does the nesting limit, where the most operators wait (the parser refuses the one that
// would make the tree too deep whatever followed).
TEST(ExprParserLimits, OperatorsWaitingForNestedOperandsStayWithinTheLimits) {
    for (const NestingForm& form : kWaitingForms) {
        SCOPED_TRACE(form.name);
        const int deepest = form.Deepest();
        ASSERT_LE(form.TreeDepth(deepest), kExprMaxTreeDepth);
        ExpectParses(form.text(deepest));
        ExpectParses(AtTheNestingLimit(form.text(deepest), deepest));
        ExpectRejected(form.text(deepest + 1));
        ExpectRejected(form.text(kExprMaxNesting + 1));
    }
}

// The nesting limit, not the size of the stack, is what stops deep text: on the calling thread
// too, whatever its stack and the build.
TEST(ExprParserLimits, MillionLevelTextFailsOnTheCallingThread) {
    for (const NestingForm& form : kNestingForms) {
        SCOPED_TRACE(form.name);
        ExpectRejected(form.text(1000000), ParseHere);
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
    lvrutltest::ScopedReports reports;
    const parsetest::Parsed parsed = parsetest::ParseWith(
        LVR::ParseConditional, host, Chain(kExprMaxTreeDepth + 1) + " < 2", true);
    EXPECT_EQ(parsed.status, LVRUTL_PARSE_ERROR);
    EXPECT_EQ(parsed.dump, "");
    EXPECT_EQ(reports.Subjects(), std::vector<std::string>{" < 2"});
    EXPECT_EQ(parsed.rest, " < 2");
}

}  // namespace
