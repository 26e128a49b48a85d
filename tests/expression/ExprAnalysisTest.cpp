// What LVRUTLExprAnalysis tells about trees and failed parses, checked against what the walker
// and the parser do: a variable said to be read only as a real must give the same answers
// whatever the type of its value, and a parse must stop where its reports say.
#include "LVRUTLCommon/expression/LVRUTLExprAnalysis.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "expression/ExprEvalTestSupport.h"
#include "expression/ExprTestHost.h"
#include "support/ParseOrFail.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using LVR = LVRUTLExpression;
using Analysis = LVRUTLExprAnalysis;

// Strings are not a number type here, although text such as "12" can be read as a real when one is
// asked for.
TEST(ExprAnalysis, NumberTypesAreBoolIntAndReal) {
    const std::pair<LVRUTL_EXPR_TYPE, bool> cases[] = {
        {LVRUTL_TYPE_UNSET, false}, {LVRUTL_TYPE_NULL, false}, {LVRUTL_TYPE_BOOL, true},
        {LVRUTL_TYPE_INT, true},    {LVRUTL_TYPE_REAL, true},  {LVRUTL_TYPE_STRING, false},
    };
    for (const auto& [type, number] : cases)
        EXPECT_EQ(Analysis::IsNumberType(type), number) << type;
}

// Looks up a function's operator code by name. An unknown name fails the running test but does not
// stop it, so op starts with a definite value to return.
LVRUTL_EXPR_OP CodeOf(const char* function) {
    LVRUTL_EXPR_OP op = LVRUTL_OP_EXTERNAL_CALL;
    EXPECT_TRUE(LVR::ExprInternalFunctionNameValidate(function, &op, nullptr, nullptr));
    return op;
}

TEST(ExprAnalysis, RandomNumbersClocksAndSystemVaryBetweenEvaluations) {
    for (const char* function : {"frandom", "srandom", "cputime", "elapsedtime", "time", "system"})
        EXPECT_TRUE(Analysis::VariesBetweenEvaluations(CodeOf(function))) << function;
    // These answer from their arguments alone, so the same arguments give the same result.
    for (const char* function : {"sqrt", "strlen", "format", "julian_to_date", "max", "iif"})
        EXPECT_FALSE(Analysis::VariesBetweenEvaluations(CodeOf(function))) << function;
}

TEST(ExprAnalysis, AnyNodeOfATreeMayVary) {
    ExprTestHost host;
    // Lets names such as a and b parse without the host holding values for them; nothing is
    // evaluated in this test.
    host.acceptAllVariableNames = true;
    const std::pair<const char*, bool> cases[] = {
        {"a + 1", false},
        {"1 + frandom()", true},
        {"iif(a, 1, strlen(time()))", true},
        {"max(a, b, elapsedtime())", true},
        {"format(a, 2)", false},
    };
    for (const auto& [text, varies] : cases) {
        exprtest::Tree tree(host, lvrutltest::ParseOrFail(host, text));
        EXPECT_EQ(Analysis::AnyVariesBetweenEvaluations(tree.get()), varies) << text;
    }
    EXPECT_FALSE(Analysis::AnyVariesBetweenEvaluations(nullptr));
    // Deeper than any recursion would survive.
    exprtest::Tree deep(host, exprtest::NegateOver(200000, exprtest::Node(LVRUTL_OP_FRANDOM)));
    // The one varying node lies under 200000 negations, so a search that gives up early would
    // answer false.
    EXPECT_TRUE(Analysis::AnyVariesBetweenEvaluations(deep.get()));
}

using Reads = std::vector<std::pair<std::string, bool>>;

// Turns the reads into plain pairs, so that a comparison checks names, flags and order at once.
Reads ReadsOf(const LVRUTL_EXPR* tree, bool rootAsReal) {
    Reads reads;
    for (const Analysis::VariableRead& read : Analysis::VariableReads(tree, rootAsReal))
        reads.emplace_back(read.name, read.onlyAsReal);
    return reads;
}

// One text and the variables it is expected to read. The list holds one entry per name, in order
// of first appearance: "b * a - b" gives b, then a.
struct ReadsCase {
    const char* text;
    // Whether the caller takes the result of the whole text as a real. It decides the flag of a
    // lone "a", but not those in "a < b", where the comparison looks at the operands themselves.
    bool rootAsReal;
    Reads reads;
};

// A single read that is not as a real settles the flag: in "a + strlen(a)" the addition takes a
// real but strlen takes text, so a is false. A name that must be computed, as in "abc[2]", is not
// listed.
const ReadsCase kReadsCases[] = {
    {"a + b", false, {{"a", true}, {"b", true}}},
    {"b * a - b", false, {{"b", true}, {"a", true}}},
    {"a", false, {{"a", false}}},
    {"a", true, {{"a", true}}},
    {"(a)", true, {{"a", true}}},
    {"-(a) ** 2", false, {{"a", true}}},
    {"sqrt(a) + min(b, 2) + cut(c, 0, 1)", false, {{"a", true}, {"b", true}, {"c", true}}},
    {"a + strlen(a)", false, {{"a", false}}},
    {"sqrt(a) . b", false, {{"a", true}, {"b", false}}},
    {"a < b", true, {{"a", false}, {"b", false}}},
    {"iif(c, a, 1) + 1", false, {{"c", false}, {"a", false}}},
    {"format(a, 2) + b", false, {{"a", false}, {"b", true}}},
    {"integer(a) + srandom(b)", false, {{"a", false}, {"b", false}}},
    {"*b + 1", false, {{"b", false}}},  // the variable named by b's value is not listed
    {"abc[2] + 1", false, {}},
    {"42", true, {}},
};

// A variable's value in other types, each beside the real that ExprValueReal reads from it.
const std::pair<ExprTestValue, double> kSameReals[] = {
    {std::string("2.5"), 2.5}, {std::string("x"), 0.0}, {3, 3.0}, {true, 1.0}, {-0.25, -0.25}};

// Evaluates in the mode that the reads were computed for. In real mode the type stays unset, so
// comparing two such results compares success and value. The result is used after the chain is
// released and must not point into it.
exprtest::Evaluated EvaluateAs(ExprTestHost& host, LVRUTL_EXPR* tree, bool asReal) {
    LVRUTLExprValue* chain = nullptr;
    exprtest::Evaluated got{false, LVRUTL_TYPE_UNSET, {}};
    if (asReal) {
        double value = 0.0;
        got.ok = LVR::ExprEvalReal(host.hooks(), host.ctx(), tree, &value, &chain);
        got.value = value;
    } else {
        got = exprtest::Evaluate(host, tree, &chain);
    }
    LVR::ExprCleanup(&chain);
    return got;
}

// Every variable read only as a real answers the same with a value of any type as with the
// value's real.
void ExpectOnlyTheRealMatters(ExprTestHost& host, LVRUTL_EXPR* tree, const ReadsCase& c) {
    // Variables flagged false are skipped, since their answers may depend on the type.
    for (const auto& [name, onlyAsReal] : c.reads) {
        if (!onlyAsReal)
            continue;
        // For "a + b" with b at 2, a is first the text "2.5" and then the real 2.5; both runs must
        // give 4.5.
        for (const auto& [typed, real] : kSameReals) {
            SCOPED_TRACE(name + " as " + std::to_string(real));
            host.variables[name] = typed;
            const exprtest::Evaluated withTyped = EvaluateAs(host, tree, c.rootAsReal);
            host.variables[name] = real;
            const exprtest::Evaluated withReal = EvaluateAs(host, tree, c.rootAsReal);
            // Success is compared, not required: a value that an operation refuses is fine if both
            // runs refuse it.
            EXPECT_EQ(withTyped.ok, withReal.ok);
            EXPECT_EQ(withTyped.type, withReal.type);
            EXPECT_EQ(withTyped.value, withReal.value);
            // Puts back the value the test began with, so that variables are varied one at a time
            // and later cases start alike.
            host.variables[name] = 2;
        }
    }
}

TEST(ExprAnalysis, VariableReadsTellWhichAreReadOnlyAsReals) {
    ExprTestHost host;
    host.acceptAllVariableNames = true;
    // The variables need values here because the trees are evaluated too. If both runs failed for
    // want of a value, they would agree and prove little.
    for (const char* name : {"a", "b", "c"})
        host.variables[name] = 2;
    for (const ReadsCase& c : kReadsCases) {
        SCOPED_TRACE(c.text);
        exprtest::Tree tree(host, lvrutltest::ParseOrFail(host, c.text));
        EXPECT_EQ(ReadsOf(tree.get(), c.rootAsReal), c.reads);
        ExpectOnlyTheRealMatters(host, tree.get(), c);
    }
}

TEST(ExprAnalysis, VariableReadsOfTreesOfAnyDepth) {
    ExprTestHost host;
    EXPECT_TRUE(ReadsOf(nullptr, true).empty());
    exprtest::Tree deep(
        host,
        exprtest::Node(LVRUTL_OP_ADD, {exprtest::NegateOver(200000, exprtest::Var("a")),
                                       exprtest::Node(LVRUTL_OP_STRLEN, {exprtest::Var("b")})}));
    // The deep a still comes before the shallow b: the order follows the operands from left to
    // right, not their depth.
    EXPECT_EQ(ReadsOf(deep.get(), false), (Reads{{"a", true}, {"b", false}}));
}

// --- Parse failures.

struct Failure {
    // Offset from the start of the text, counted in characters.
    std::size_t stop;
    std::vector<std::size_t> offsets;  // ReportOffset of each report
};

// Parses a text that must fail and gathers where it stopped. The capture has to exist before the
// parse so that it receives the reports, and the offsets keep the order in which they were raised.
Failure FailedParse(ExprTestHost& host, const char* text) {
    LVRUTLReportCapture capture;
    const char* cursor = text;
    LVRUTL_EXPR* tree = nullptr;
    EXPECT_FALSE(LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree));
    LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
    Failure failure{Analysis::ParseStopOffset(text, cursor, capture.reports()), {}};
    for (const LVRUTLReportCapture::Report& report : capture.reports())
        failure.offsets.push_back(Analysis::ReportOffset(text, report));
    return failure;
}

// Stands for a report whose subject is no place in the text.
constexpr std::size_t kNone = Analysis::kNoOffset;

// Offsets count from 0 and a stop may equal the length: "max(au, 0" has nine characters and stops
// at 9. In "2 * (1 + ) - 3" the stop is the closing parenthesis at 9. "1 2" raises no report, so
// its stop of 2 can come from the cursor alone.
TEST(ExprAnalysis, AParseStopsWhereItsReportsPoint) {
    ExprTestHost host;
    host.acceptAllVariableNames = true;
    const std::pair<const char*, Failure> cases[] = {
        {"max(au, 0", {9, {kNone, 9}}},
        {"1 +", {3, {3}}},
        {"1 +   ", {6, {6}}},
        {"(1 + 2", {6, {6, 6}}},
        {"2 * (1 + ) - 3", {9, {9, 9}}},
        {"1 + \"abc", {4, {4, 4}}},
        // A call's name points nowhere; the parse goes on to the end of the call.
        {"sqrt(1, 2) + 1", {11, {kNone, 11}}},
        {"nosuch(1) + 1", {7, {kNone, 7}}},
        {"1 2", {2, {}}},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        const Failure got = FailedParse(host, text);
        EXPECT_EQ(got.stop, want.stop);
        EXPECT_EQ(got.offsets, want.offsets);
    }
}

// A refused name may also end the text; it names the variable, never where the parse stopped.
TEST(ExprAnalysis, AnUnknownVariableIsNoPlaceInTheText) {
    ExprTestHost host;
    // The host does not accept y. The text also ends in "y", so matching the refused name against
    // the end of the text would wrongly give offset 8.
    const Failure got = FailedParse(host, "y + 2 * y");
    EXPECT_EQ(got.offsets, (std::vector<std::size_t>{kNone, 0}));
    EXPECT_EQ(got.stop, 0u);
}

TEST(ExprAnalysis, TheCaretWarningPointsAtTheCaret) {
    ExprTestHost host;
    host.acceptAllVariableNames = true;
    host.hooks()->WarnBitXorCaret = true;
    LVRUTLReportCapture capture;
    // The caret is at 2 and b at 5, with two blanks between them, so an offset taken after the
    // operator would show.
    const char* text = "a ^  b";
    const char* cursor = text;
    LVRUTL_EXPR* tree = nullptr;
    ASSERT_TRUE(LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree));
    // Destroyed before the remaining checks, because a failing ASSERT leaves the test at once and
    // would leak the tree.
    LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
    ASSERT_EQ(capture.reports().size(), 1u);
    EXPECT_EQ(Analysis::ReportOffset(text, capture.reports()[0]), 2u);
}

// A subject is placed by matching it against the end of the text. "(2 ) + 1" has eight characters
// and the subject five, which gives 8 - 5 = 3. When the subject is the whole text the offset is 0,
// and a text shorter than the subject has no place for it.
TEST(ExprAnalysis, ASubjectThatIsNoTailPointsNowhere) {
    LVRUTLReportCapture::Report report{LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR,
                                       LVRUTLMessage::LVRMESSAGE_REASON_SYNTAX,
                                       {"", "", ") + 1", "", "", ""}};
    EXPECT_EQ(Analysis::ReportOffset("(2 ) + 1", report), 3u);
    EXPECT_EQ(Analysis::ReportOffset("(2 ) + ", report), kNone);
    EXPECT_EQ(Analysis::ReportOffset(") + 1", report), 0u);
    EXPECT_EQ(Analysis::ReportOffset("+ 1", report), kNone);
}

}  // namespace
