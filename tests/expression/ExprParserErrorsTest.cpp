/*
 * Feeds broken texts to the conditional parser and pins down three results of each failure: the
 * status, the subjects of the reports in order, and the partial tree left in the output. The tests
 * share a fixture whose table runner parses each text through ParseWith and clears the collected
 * reports between cases. The last two tests go to the parser and the validator themselves, to
 * follow the cleanup calls of discarded nodes and to try texts that stop halfway.
 */
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "ExprParseTestSupport.h"
#include "ExprTestHost.h"
#include "support/ScopedReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using LVR = LVRUTLExpression;
using parsetest::ParseWith;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr auto kError = LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR;
constexpr auto kMalformed = LVRUTLMessage::LVRMESSAGE_SEVERITY_MALFORMED_LITERAL;

struct FailureCase {
    std::string text;
    LVRUTL_PARSE_STATUS status;
    std::vector<std::string> subjects;  // the third text of each report, in order
    std::string partial;                // the dump of what *out holds afterwards
};

class ExprParserErrors : public ::testing::Test {
protected:
    // Accepting every variable name keeps name lookup out of the way, so a failure comes from the
    // shape of the text.
    ExprParserErrors() { host.acceptAllVariableNames = true; }

    // One host serves the whole table, but reports pile up, so they are cleared before each case;
    // an empty subjects list therefore demands that the text made no report at all.
    void ExpectFailures(const std::vector<FailureCase>& cases) {
        for (const FailureCase& c : cases) {
            SCOPED_TRACE("text \"" + c.text + "\"");
            reports.Clear();
            const parsetest::Parsed got = ParseWith(LVR::ParseConditional, host, c.text);
            EXPECT_EQ(got.status, c.status);
            EXPECT_THAT(reports.Subjects(), ElementsAreArray(c.subjects));
            EXPECT_EQ(got.dump, c.partial);
        }
    }

    ExprTestHost host;
    lvrutltest::ScopedReports reports;
};

// Text that cannot start an operand is a NOMATCH without a report, while an operator already read
// turns the missing operand into an ERROR. The subject is the text right after the operator,
// blanks included: "- )" reports " )".
TEST_F(ExprParserErrors, MissingOperands) {
    ExpectFailures({
        {"", LVRUTL_PARSE_NOMATCH, {}, ""},
        {")", LVRUTL_PARSE_NOMATCH, {}, ""},
        {"-", LVRUTL_PARSE_ERROR, {""}, ""},
        {"- )", LVRUTL_PARSE_ERROR, {" )"}, ""},
        {"~!", LVRUTL_PARSE_ERROR, {""}, ""},
        {"1 +", LVRUTL_PARSE_ERROR, {""}, ""},
        {"a && ", LVRUTL_PARSE_ERROR, {" "}, ""},
        {"a == )", LVRUTL_PARSE_ERROR, {" )"}, ""},
        {"a < ", LVRUTL_PARSE_ERROR, {" "}, ""},
        {"2 ** ", LVRUTL_PARSE_ERROR, {" "}, ""},
        {"a cat", LVRUTL_PARSE_ERROR, {""}, ""},
        // Only the level that lacks its operand loses its tree; the looser ones keep theirs.
        {"a + b * ", LVRUTL_PARSE_ERROR, {" "}, "a"},
        {"a * b + c & ", LVRUTL_PARSE_ERROR, {" "}, ""},
        {"a | b & c == ", LVRUTL_PARSE_ERROR, {" "}, "a"},
        {"1 + 2 ** ", LVRUTL_PARSE_ERROR, {" "}, "1"},
    });
}

// Here the operand starts but fails, and the level waiting for it keeps its left side, unlike with
// a missing operand: "2 ** 3 ** (" leaves 2, where "2 ** " leaves nothing. In "a + b * (" the
// product is itself the failed operand, so b is discarded and the sum keeps a.
TEST_F(ExprParserErrors, FailingOperandsLeaveTheLeftSide) {
    ExpectFailures({
        {"a * (", LVRUTL_PARSE_ERROR, {"", ""}, "a"},
        {"a + b * (", LVRUTL_PARSE_ERROR, {"", ""}, "a"},
        {"a * b - (", LVRUTL_PARSE_ERROR, {"", ""}, "mul(a,b)"},
        {"2 ** 3 ** (", LVRUTL_PARSE_ERROR, {"", ""}, "2"},
        {"-(", LVRUTL_PARSE_ERROR, {"", ""}, ""},
        {"(1 + 2) * (", LVRUTL_PARSE_ERROR, {"", ""}, "add(1,2)"},
    });
}

// A missing branch or colon drops the condition, as in "a ? b", but a branch that fails by itself
// leaves it. The else-branch of "a ? b : c ? d" is a conditional without its colon, so it counts
// as a failing branch and a remains.
TEST_F(ExprParserErrors, Conditionals) {
    ExpectFailures({
        {"a ? ", LVRUTL_PARSE_ERROR, {" "}, ""},
        {"a ? b", LVRUTL_PARSE_ERROR, {""}, ""},
        {"a ? b c", LVRUTL_PARSE_ERROR, {" c"}, ""},
        {"a ? b :", LVRUTL_PARSE_ERROR, {""}, ""},
        {"a ? - : c", LVRUTL_PARSE_ERROR, {" : c"}, "a"},
        {"a ? b : -", LVRUTL_PARSE_ERROR, {""}, "a"},
        {"a ? b : c ? d", LVRUTL_PARSE_ERROR, {""}, "a"},
        {"x + 1 ? (", LVRUTL_PARSE_ERROR, {"", ""}, "add(x,1)"},
    });
}

// Reports add up on the way out: "(" makes two, and a missing operand inside two parentheses, "((1
// +))", makes three. A faulty literal is reported from its start, not from the bad character.
TEST_F(ExprParserErrors, ParenthesesAndLiterals) {
    ExpectFailures({
        {"(", LVRUTL_PARSE_ERROR, {"", ""}, ""},
        {"()", LVRUTL_PARSE_ERROR, {")", ")"}, ""},
        {"(1", LVRUTL_PARSE_ERROR, {"", ""}, ""},
        {"(1 2)", LVRUTL_PARSE_ERROR, {" 2)", " 2)"}, ""},
        {"((1 +))", LVRUTL_PARSE_ERROR, {"))", "))", "))"}, ""},
        {"\"abc", LVRUTL_PARSE_ERROR, {"\"abc", "\"abc"}, ""},
        {"1 + 'a\\q'", LVRUTL_PARSE_ERROR, {" 'a\\q'", " 'a\\q'"}, "1"},
    });
    // The table leaves the reports of its last case behind; without this they would come first in
    // the list checked next.
    reports.Clear();
    ParseWith(LVR::ParseConditional, host, "'a\\x'");
    EXPECT_THAT(reports.Severities(), ElementsAre(kMalformed, kError));
}

// The first report names the function, the second gives the text where reading stopped. Argument
// counts are judged after the closing parenthesis, so "sin(1, 2)" has nothing left, while an
// unknown name is refused before its arguments are read.
TEST_F(ExprParserErrors, Calls) {
    ExpectFailures({
        {"x( 1 , 2 )", LVRUTL_PARSE_ERROR, {"x", " 1 , 2 )"}, ""},
        {"f(", LVRUTL_PARSE_ERROR, {"f", ""}, ""},
        {"sin()", LVRUTL_PARSE_ERROR, {"sin", ""}, ""},
        {"sin(1, 2)", LVRUTL_PARSE_ERROR, {"sin", ""}, ""},
        {"max()", LVRUTL_PARSE_ERROR, {"max", ""}, ""},
        {"Max(", LVRUTL_PARSE_ERROR, {"Max", ""}, ""},
        {"max(1", LVRUTL_PARSE_ERROR, {"max", ""}, ""},
        {"max(1 2)", LVRUTL_PARSE_ERROR, {"max", " 2)"}, ""},
        {"max(1,)", LVRUTL_PARSE_ERROR, {"max", ")"}, ""},
        {"max(,1)", LVRUTL_PARSE_ERROR, {"max", ",1)"}, ""},
        // A faulty argument reports its own fault; the call adds only the final report.
        {"max(1 +)", LVRUTL_PARSE_ERROR, {")", ")"}, ""},
        {"answer(1)", LVRUTL_PARSE_ERROR, {"answer", ""}, ""},
        {"1 + nargs(2, (", LVRUTL_PARSE_ERROR, {"", "", ""}, "1"},
    });
}

// An unfinished subscript is reported from the start of the reference, not from the fault: "a[1
// 2]" gives the whole text. An inner expression that fails by itself reports first.
TEST_F(ExprParserErrors, VariableReferences) {
    ExpectFailures({
        {"a[1", LVRUTL_PARSE_ERROR, {"a[1"}, ""},
        {"a[]", LVRUTL_PARSE_ERROR, {"a[]"}, ""},
        {"a[1 2]", LVRUTL_PARSE_ERROR, {"a[1 2]"}, ""},
        {"a[1,", LVRUTL_PARSE_ERROR, {"a[1,"}, ""},
        {"a[1 +]", LVRUTL_PARSE_ERROR, {"]", "a[1 +]"}, ""},
        {"1 + a[", LVRUTL_PARSE_ERROR, {" a["}, "1"},
        {"*", LVRUTL_PARSE_ERROR, {"", "*"}, ""},
        {"* )", LVRUTL_PARSE_ERROR, {" )", "* )"}, ""},
    });

    // From here on the host refuses names. The first subject is the name as the host was asked for
    // it, with subscripts emptied, so grade[i] appears as "grade[]"; an indirect reference is
    // asked under the empty name.
    host.acceptAllVariableNames = false;
    host.extraVariableNames = {"i"};
    ExpectFailures({
        {"x + 1", LVRUTL_PARSE_ERROR, {"x", "x + 1"}, ""},
        {"i + grade[i]", LVRUTL_PARSE_ERROR, {"grade[]", " grade[i]"}, "i"},
        {"[two words]", LVRUTL_PARSE_ERROR, {"two words", "[two words]"}, ""},
        {"*i", LVRUTL_PARSE_ERROR, {"", "*i"}, ""},
    });
}

// Whatever a failed parse built on the way goes through ExprDestroy with the host's hooks, so
// the host sees its cleanup calls; only the partial result is left to the caller.
TEST_F(ExprParserErrors, DiscardedNodesGetTheirCleanupCalls) {
    const parsetest::ExactText text("a + nargs(b, (");
    const char* cursor = text.get();
    LVRUTL_EXPR* partial = nullptr;
    EXPECT_EQ(LVR::ParseConditional(host.hooks(), host.ctx(), &cursor, &partial),
              LVRUTL_PARSE_ERROR);
    // The call is cleaned up before its argument, and a is absent because it still belongs to the
    // partial result.
    EXPECT_THAT(host.cleanups, ElementsAre("ext nargs(90)", "var b"));
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(parsetest::DumpOf(partial), "a");
    // The caller owns the partial tree even after an error. The list keeps growing, so "var a"
    // joins the two earlier entries.
    LVR::ExprDestroy(host.hooks(), host.ctx(), partial);
    EXPECT_THAT(host.cleanups, ElementsAre("ext nargs(90)", "var b", "var a"));
}

// Texts that end in the middle of something; under the address sanitizer any read past the
// terminating NUL fails the test. Only a bracketed name may run to the end of the text.
TEST_F(ExprParserErrors, NoTextIsReadPastItsEnd) {
    // The cuts fall where a scanner is tempted to look ahead: "'abc\\" ends on the backslash of an
    // escape, and "a xo" inside what could become a word operator.
    const char* const tails[] = {
        "'abc\\", "'",    "\"",  "\"\\x", "'\\1", "\"\\", "a[",    "a[1,", "f(",      "max(1,",
        "1 +",    "0x",   "1e",  "1e+",   ".",    "*",    "-",     "a ?",  "a ? b :", "(",
        "a <",    "a <=", "a &", "a |",   "a ^",  "2 **", "a cat", "a xo", "\t",
    };
    for (const char* tail : tails) {
        SCOPED_TRACE(std::string("text \"") + tail + "\"");
        // A parse that builds nothing still scans the text, so it has to stop at the NUL as well.
        for (const bool build : {true, false})
            EXPECT_FALSE(parsetest::Validate(host, tail, build).ok);
    }
    EXPECT_TRUE(parsetest::Validate(host, "[abc").ok);
}

}  // namespace
