/*
 * Builds expression trees node by node and runs them through the evaluator to pin down its core
 * rules: outputs, reports, result types, value reuse and depth. Evaluation has two modes: with a
 * result value the tree is computed, and with a null result only its type is worked out. Most
 * tests check both modes, since they must accept and refuse the same trees apart from failing
 * children, which type mode tolerates. The fixture supplies the host with its variables and hook
 * counters, the chain of spare values that evaluations draw on, and the collected reports. Hook
 * counters show what was evaluated, and the chain's length shows whether values came back.
 */
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "LVRUTLCommon/expression/internal/ExprLimits.h"

#include "ExprEvalTestSupport.h"
#include "ExprParseTestSupport.h"
#include "ExprTestHost.h"
#include "support/ScopedReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using LVR = LVRUTLExpression;
using exprtest::Evaluate;
using exprtest::Ext;
using exprtest::Int;
using exprtest::NegateOver;
using exprtest::Node;
using exprtest::Num;
using exprtest::RawNode;
using exprtest::Text;
using exprtest::Tree;
using exprtest::Var;
using exprtest::VarOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The limit counts levels, leaf included. It is taken from the evaluator's own header, so the
// trees below grow or shrink with it and no test repeats the number.
constexpr int kMaxDepth = lvrutl::internal::kExprMaxTreeDepth;

// Shared state for the tests here. Counters, chain and reports add up over a whole test, so a test
// that loops must clear the reports or compare differences to judge one round alone.
class ExprEvalCore : public ::testing::Test {
protected:
    // One variable of each kind the tests need: an integer, a bool, a null and a string that reads
    // as a number. Worked results below rely on x being 1.
    ExprEvalCore() {
        host.variables["x"] = 1;
        host.variables["flag"] = true;
        host.variables["nothing"] = std::monostate();
        host.variables["twelve"] = std::string("12");
    }
    // The destructor body runs before the members are destroyed, so the values left on the chain
    // are released while the host and the report collector still exist.
    ~ExprEvalCore() override { LVR::ExprCleanup(&chain); }

    // A failure in value mode makes a result that held a string null; in type mode the type
    // output is null and ExprEvalType answers unset.
    void ExpectFailsInBothModes(LVRUTL_EXPR* tree) {
        // Both outputs start as something other than null, so finding null afterwards proves that
        // the failing evaluation wrote them and did not merely leave them alone.
        LVRUTLExprValue* result = LVR::ExprValueNewString(ZURUnicodeString("previous"), &chain);
        LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_STRING;
        EXPECT_FALSE(LVR::ExprEval(host.hooks(), host.ctx(), tree, result, &type, &chain));
        EXPECT_EQ(LVR::ExprValueType(result), LVRUTL_TYPE_NULL);
        EXPECT_EQ(type, LVRUTL_TYPE_NULL);
        LVR::ExprValueDelete(result, &chain);

        // Reset to a string because the run above left it null; without this the type-mode check
        // would pass even if nothing were written.
        type = LVRUTL_TYPE_STRING;
        EXPECT_FALSE(LVR::ExprEval(host.hooks(), host.ctx(), tree, nullptr, &type, &chain));
        EXPECT_EQ(type, LVRUTL_TYPE_NULL);
        // ExprEvalType has no separate success flag. It answers unset on failure, which differs
        // from null, the valid type of a null value. This is the third evaluation here, so a tree
        // that reports once per run leaves three reports.
        EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree, &chain), LVRUTL_TYPE_UNSET);
    }

    ExprTestHost host;
    LVRUTLExprValue* chain = nullptr;
    lvrutltest::ScopedReports reports;
};

// A missing tree is treated differently from a bad one: other failures turn the result and the
// type to null, while here 5.0 and the bool type must survive and nothing is reported.
TEST_F(ExprEvalCore, NullNodeFailsWithoutTouchingTheOutputs) {
    LVRUTLExprValue* result = LVR::ExprValueNewReal(5.0, &chain);
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_BOOL;
    EXPECT_FALSE(LVR::ExprEval(host.hooks(), host.ctx(), nullptr, result, &type, &chain));
    EXPECT_FALSE(LVR::ExprEval(host.hooks(), host.ctx(), nullptr, nullptr, &type, &chain));
    EXPECT_EQ(LVR::ExprValueType(result), LVRUTL_TYPE_REAL);
    EXPECT_EQ(LVR::ExprValueReal(result), 5.0);
    EXPECT_EQ(type, LVRUTL_TYPE_BOOL);
    LVR::ExprValueDelete(result, &chain);

    EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), nullptr, &chain), LVRUTL_TYPE_UNSET);
    EXPECT_EQ(LVR::ExprEvalValue(host.hooks(), host.ctx(), nullptr, &chain), nullptr);
    EXPECT_THAT(reports.reports(), IsEmpty());
}

TEST_F(ExprEvalCore, UnknownCodesFailInBothModes) {
    for (int code : {82, 110, -1, 1 << 20}) {
        SCOPED_TRACE(code);
        // ExpectFailsInBothModes evaluates the tree three times and each run reports once.
        // Clearing first keeps the reports of earlier codes out of the three expected below.
        reports.Clear();
        Tree tree(host, RawNode(code));
        ExpectFailsInBothModes(tree.get());
        EXPECT_THAT(reports.ErrorSubjects(), ElementsAre("", "", ""));
    }
}

// The count is checked before anything is evaluated, in type mode too.
TEST_F(ExprEvalCore, WrongChildCountFailsBeforeAnyChild) {
    // Counts on both sides of what a code accepts. ADD and STRCAT fail only when empty, as they
    // take one child or more, while FORMAT fails with one child and with four. The trees are
    // created with the table, and each is handed to a Tree when its turn comes.
    const struct {
        const char* label;
        LVRUTL_EXPR* tree;
    } cases[] = {
        {"sqrt(x, x)", Node(LVRUTL_OP_SQRT, {Var("x"), Var("x")})},
        {"not()", Node(LVRUTL_OP_NOT)},
        {"sub(x)", Node(LVRUTL_OP_SUB, {Var("x")})},
        {"and(x, x, x)", Node(LVRUTL_OP_AND, {Var("x"), Var("x"), Var("x")})},
        {"add()", Node(LVRUTL_OP_ADD)},
        {"strcat()", Node(LVRUTL_OP_STRCAT)},
        {"iif(x, x)", Node(LVRUTL_OP_IFEXPR, {Var("x"), Var("x")})},
        {"format(x)", Node(LVRUTL_OP_FORMAT, {Var("x")})},
        {"format(x, x, x, x)", Node(LVRUTL_OP_FORMAT, {Var("x"), Var("x"), Var("x"), Var("x")})},
        {"var without a name", Node(LVRUTL_OP_VAR)},
        {"identity of two", Node(LVRUTL_OP_IDENTITY, {Var("x"), Var("x")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        reports.Clear();
        Tree tree(host, c.tree);
        ExpectFailsInBothModes(tree.get());
        EXPECT_THAT(reports.ErrorSubjects(), ElementsAre("", "", ""));
    }
    // Nearly all the children are the variable x, so evaluating one, or asking its type, would
    // have raised a counter. Zero after the whole loop shows that the count check came first.
    EXPECT_EQ(host.counts.variableType, 0);
    EXPECT_EQ(host.counts.variableEval, 0);
}

TEST_F(ExprEvalCore, LeavesAndCallsIgnoreChildCounts) {
    Tree number(host, Num(2.5));
    // Kept in a pointer of its own because the literal will not release it; the test has to detach
    // and destroy it below.
    LVRUTL_EXPR* ignored = Var("x");
    LVR::ExprFunctionAddArg(number.get(), ignored);
    Tree pi(host, Node(LVRUTL_OP_PI, {Var("x"), Var("x")}));
    // The first argument is an ADD without children, which fails when evaluated. The call still
    // answers 2, so the evaluator did not check the arguments before handing over the node.
    Tree call(host, Ext("nargs", {Node(LVRUTL_OP_ADD), Var("x")}));

    const exprtest::Evaluated value = Evaluate(host, number.get(), &chain);
    EXPECT_TRUE(value.ok);
    EXPECT_EQ(value.value, ExprTestValue(2.5));
    // Releasing a literal does not visit children either.
    number.get()->args.clear();
    // The literal's argument list was emptied just above, so this is the one place that destroys
    // the node, and the literal no longer points to it.
    LVR::ExprDestroy(host.hooks(), host.ctx(), ignored);
    EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), pi.get(), &chain), LVRUTL_TYPE_REAL);
    // The host reads its arguments itself: a malformed one is its business.
    EXPECT_EQ(Evaluate(host, call.get(), &chain).value, ExprTestValue(2));
    // The variable x hangs beneath the literal, beneath PI and in the call, yet its hooks were
    // never asked for a type or a value.
    EXPECT_EQ(host.counts.variableType, 0);
    EXPECT_EQ(host.counts.variableEval, 0);
    EXPECT_THAT(reports.reports(), IsEmpty());
}

TEST_F(ExprEvalCore, LeavesAndIdentity) {
    // Each row gives the type and value expected. IDENTITY must pass on both unchanged, for null
    // as well, and the default-built value in the last row stands for null.
    const struct {
        const char* label;
        LVRUTL_EXPR* tree;
        LVRUTL_EXPR_TYPE type;
        ExprTestValue value;
    } cases[] = {
        {"integer literal", Int(-7), LVRUTL_TYPE_INT, -7},
        {"number literal", Num(0.25), LVRUTL_TYPE_REAL, 0.25},
        {"string literal", Text("caf\xC3\xA9"), LVRUTL_TYPE_STRING, std::string("caf\xC3\xA9")},
        {"empty string literal", Text(""), LVRUTL_TYPE_STRING, std::string()},
        {"identity of a bool", Node(LVRUTL_OP_IDENTITY, {Var("flag")}), LVRUTL_TYPE_BOOL, true},
        {"identity of a text", Node(LVRUTL_OP_IDENTITY, {Text("t")}), LVRUTL_TYPE_STRING,
         std::string("t")},
        {"identity of null", Node(LVRUTL_OP_IDENTITY, {Var("nothing")}), LVRUTL_TYPE_NULL, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Tree tree(host, c.tree);
        const exprtest::Evaluated got = Evaluate(host, tree.get(), &chain);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.type, c.type);
        EXPECT_EQ(got.value, c.value);
        // Type mode must name the same type that computing the value gave.
        EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain), c.type);
    }
    EXPECT_THAT(reports.reports(), IsEmpty());
}

// How many children a well-formed node of the code has (two for codes of one or more).
int ChildrenOf(LVRUTL_EXPR_OP op) {
    switch (op) {
        case LVRUTL_OP_PI:
        case LVRUTL_OP_E:
        case LVRUTL_OP_FRANDOM:
        case LVRUTL_OP_CPUTIME:
        case LVRUTL_OP_ELAPSEDTIME:
        case LVRUTL_OP_TIME:
            return 0;
        case LVRUTL_OP_IFEXPR:
        case LVRUTL_OP_CUT:
        case LVRUTL_OP_SCALE:
        case LVRUTL_OP_SUBSTR:
        case LVRUTL_OP_PARSE:
            return 3;
        case LVRUTL_OP_POW:
        case LVRUTL_OP_MUL:
        case LVRUTL_OP_DIV:
        case LVRUTL_OP_MOD:
        case LVRUTL_OP_ADD:
        case LVRUTL_OP_SUB:
        case LVRUTL_OP_STRCAT:
        case LVRUTL_OP_ATAN2:
        case LVRUTL_OP_ATAN2D:
        case LVRUTL_OP_SPRINTF:
        case LVRUTL_OP_FORMAT:
        case LVRUTL_OP_CUTLO:
        case LVRUTL_OP_CUTHI:
        case LVRUTL_OP_INDEX:
        case LVRUTL_OP_RINDEX:
        case LVRUTL_OP_MIN:
        case LVRUTL_OP_MAX:
        case LVRUTL_OP_SIGN:
        case LVRUTL_OP_SCAN:
            return 2;
        default:
            // The codes from SHIFTL to XOR are treated as one unbroken run of two-operand codes. A
            // code placed inside that run with another number of children needs a case of its own
            // above, or the type test will build it malformed.
            return op >= LVRUTL_OP_SHIFTL && op <= LVRUTL_OP_XOR ? 2 : 1;
    }
}

// Both ends are included, and the result is empty when first lies after last. The counter is a
// plain int because an enum has no increment, so every number between the two ends must be a real
// code.
std::vector<LVRUTL_EXPR_OP> CodesFromTo(LVRUTL_EXPR_OP first, LVRUTL_EXPR_OP last) {
    std::vector<LVRUTL_EXPR_OP> codes;
    for (int code = first; code <= last; ++code)
        codes.push_back(static_cast<LVRUTL_EXPR_OP>(code));
    return codes;
}

// Every code has one result type whatever its operands; type mode asks the children for their
// types (the variable hook's type callback) but computes nothing.
TEST_F(ExprEvalCore, EveryCodeHasItsFixedTypeWithoutEvaluating) {
    std::vector<LVRUTL_EXPR_OP> reals = {
        LVRUTL_OP_NEGATE,  LVRUTL_OP_POW,         LVRUTL_OP_MUL,      LVRUTL_OP_DIV,
        LVRUTL_OP_MOD,     LVRUTL_OP_ADD,         LVRUTL_OP_SUB,      LVRUTL_OP_PI,
        LVRUTL_OP_E,       LVRUTL_OP_SQRT,        LVRUTL_OP_FRANDOM,  LVRUTL_OP_SRANDOM,
        LVRUTL_OP_CPUTIME, LVRUTL_OP_ELAPSEDTIME, LVRUTL_OP_CUT,      LVRUTL_OP_CUTLO,
        LVRUTL_OP_CUTHI,   LVRUTL_OP_SCALE,       LVRUTL_OP_MIN,      LVRUTL_OP_MAX,
        LVRUTL_OP_ABS,     LVRUTL_OP_SIGN,        LVRUTL_OP_RTOG,     LVRUTL_OP_GTOR,
        LVRUTL_OP_GTOD,    LVRUTL_OP_DTOG,        LVRUTL_OP_DEGTODMS, LVRUTL_OP_DMSTODEG,
    };
    // These codes are numbered consecutively, so they are added as a range. A code must not end up
    // in two groups: it would be expected to have two types, and one of the checks would fail.
    for (LVRUTL_EXPR_OP op : CodesFromTo(LVRUTL_OP_SIN, LVRUTL_OP_REAL))
        reals.push_back(op);
    std::vector<LVRUTL_EXPR_OP> bools = {LVRUTL_OP_NOT, LVRUTL_OP_AND, LVRUTL_OP_OR, LVRUTL_OP_XOR};
    for (LVRUTL_EXPR_OP op : CodesFromTo(LVRUTL_OP_LT, LVRUTL_OP_STRNE))
        bools.push_back(op);

    // The expected type belongs to the code alone. The operands below are all the integer x, so a
    // real, bool or string answer cannot have come from them.
    const struct {
        LVRUTL_EXPR_TYPE type;
        std::vector<LVRUTL_EXPR_OP> codes;
    } groups[] = {
        {LVRUTL_TYPE_BOOL, bools},
        {LVRUTL_TYPE_INT,
         {LVRUTL_OP_BITNOT, LVRUTL_OP_SHIFTL, LVRUTL_OP_SHIFTR, LVRUTL_OP_CMP, LVRUTL_OP_STRCMP,
          LVRUTL_OP_STRCMP_NC, LVRUTL_OP_BITAND, LVRUTL_OP_BITOR, LVRUTL_OP_BITXOR,
          LVRUTL_OP_DATE_TO_JULIAN, LVRUTL_OP_STRLEN, LVRUTL_OP_SYSTEM, LVRUTL_OP_INDEX,
          LVRUTL_OP_RINDEX, LVRUTL_OP_ICHAR, LVRUTL_OP_SCAN, LVRUTL_OP_INTEGER}},
        {LVRUTL_TYPE_REAL, reals},
        {LVRUTL_TYPE_STRING,
         {LVRUTL_OP_STRCAT, LVRUTL_OP_STRING, LVRUTL_OP_SPRINTF, LVRUTL_OP_FORMAT, LVRUTL_OP_TIME,
          LVRUTL_OP_JULIAN_TO_DATE, LVRUTL_OP_SUBSTR, LVRUTL_OP_CHAR, LVRUTL_OP_TRIM,
          LVRUTL_OP_TRIML, LVRUTL_OP_TRIMR, LVRUTL_OP_PARSE}},
    };
    for (const auto& group : groups) {
        for (LVRUTL_EXPR_OP op : group.codes) {
            SCOPED_TRACE(op);
            LVRUTL_EXPR* node = LVR::ExprInternalFunction(op);
            const int children = ChildrenOf(op);
            for (int i = 0; i < children; ++i)
                LVR::ExprFunctionAddArg(node, Var("x"));
            Tree tree(host, node);
            // The counter runs on through all the codes, so the value before this evaluation is
            // kept and the difference is compared. CUT with three children must add 3 and PI must
            // add 0.
            const int typesAsked = host.counts.variableType;
            EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain), group.type);
            EXPECT_EQ(host.counts.variableType - typesAsked, children);
        }
    }
    // Checked once at the end: no code in any group may have computed a variable's value just to
    // find a type.
    EXPECT_EQ(host.counts.variableEval, 0);
    EXPECT_THAT(reports.reports(), IsEmpty());
}

// Type mode ignores a child whose type cannot be worked out (after the child's own report).
TEST_F(ExprEvalCore, TypeModeIgnoresFailingChildren) {
    // SIN has a fixed type, so it still answers real over a child with an unknown code. The same
    // code at the root has no type to give and fails.
    Tree tree(host, Node(LVRUTL_OP_SIN, {RawNode(82)}));
    EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain), LVRUTL_TYPE_REAL);
    EXPECT_THAT(reports.ErrorSubjects(), ElementsAre(""));
}

// Once the chain holds what one evaluation needs, evaluating the same tree again allocates no
// value: every scratch value comes back to the chain, on success and on failure. (Variables
// take their values from the evaluation's chain; an external function's come from the host's.)
TEST_F(ExprEvalCore, RepeatedEvaluationTakesEveryValueFromTheChain) {
    // With x = 1 this adds 1 * 2 = 2, the text "31" read as 31, and the string "12" chosen because
    // 1 < 3. It mixes numbers, strings and a branch so that several kinds of scratch value are in
    // use.
    Tree succeeding(host, Node(LVRUTL_OP_ADD, {Node(LVRUTL_OP_MUL, {Var("x"), Int(2)}),
                                               Node(LVRUTL_OP_STRCAT, {Text("3"), Var("x")}),
                                               LVR::ExpreIIF(Node(LVRUTL_OP_LT, {Var("x"), Int(3)}),
                                                             Var("twelve"), Num(1.5))}));
    // The failure lies in the second operand, below the root, so values already taken for the
    // outer sum must be handed back on the way out too.
    Tree failing(host, Node(LVRUTL_OP_ADD, {Var("x"), Node(LVRUTL_OP_DIV, {Var("x"), Int(0)})}));

    for (LVRUTL_EXPR* tree : {succeeding.get(), failing.get()}) {
        // A chain of its own, empty at the start, so its length counts the values of this tree
        // alone and not those left by the other.
        LVRUTLExprValue* own = nullptr;
        double out = -1.0;
        const bool ok = LVR::ExprEvalReal(host.hooks(), host.ctx(), tree, &out, &own);
        const std::size_t needed = exprtest::ChainLength(own);
        // Guards the comparison below: if no value ever reached the chain, equal lengths would
        // prove nothing.
        EXPECT_GE(needed, 1u);
        for (int run = 0; run < 3; ++run) {
            EXPECT_EQ(LVR::ExprEvalReal(host.hooks(), host.ctx(), tree, &out, &own), ok);
            // A longer chain would mean that a run allocated a value although spare ones were
            // there; a shorter one would mean that a value was not returned.
            EXPECT_EQ(exprtest::ChainLength(own), needed);
        }
        LVR::ExprCleanup(&own);
        // Cleanup also resets the head, so the pointer does not refer to released values and may
        // start a new chain.
        EXPECT_EQ(own, nullptr);
    }
}

TEST_F(ExprEvalCore, TypedEntryPointsConvertTheValue) {
    Tree twelve(host, Var("twelve"));
    Tree nothing(host, Var("nothing"));
    bool b = false;
    int i = 0;
    double r = 0.0;
    ZURUnicodeString s;

    EXPECT_TRUE(LVR::ExprEvalBool(host.hooks(), host.ctx(), twelve.get(), &b, &chain));
    EXPECT_TRUE(LVR::ExprEvalInt(host.hooks(), host.ctx(), twelve.get(), &i, &chain));
    EXPECT_TRUE(LVR::ExprEvalReal(host.hooks(), host.ctx(), twelve.get(), &r, &chain));
    EXPECT_TRUE(LVR::ExprEvalString(host.hooks(), host.ctx(), twelve.get(), s, &chain));
    // The same string is read in four ways: as a bool it is true, as numbers it is 12 and 12.0,
    // and as text it stays "12".
    EXPECT_TRUE(b);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(r, 12.0);
    EXPECT_EQ(s, "12");

    // A null value is a success.
    EXPECT_TRUE(LVR::ExprEvalBool(host.hooks(), host.ctx(), nothing.get(), &b, &chain));
    EXPECT_TRUE(LVR::ExprEvalInt(host.hooks(), host.ctx(), nothing.get(), &i, &chain));
    EXPECT_TRUE(LVR::ExprEvalReal(host.hooks(), host.ctx(), nothing.get(), &r, &chain));
    EXPECT_TRUE(LVR::ExprEvalString(host.hooks(), host.ctx(), nothing.get(), s, &chain));
    // The outputs still held true, 12, 12.0 and "12" from the first round, so these checks prove
    // that null was written as false, zero and empty text and not skipped.
    EXPECT_FALSE(b);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(s, "");

    // This entry point converts nothing, so the value is still a string. The caller owns it and
    // must give it back to the chain.
    LVRUTLExprValue* value = LVR::ExprEvalValue(host.hooks(), host.ctx(), twelve.get(), &chain);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(exprtest::ValueOf(value), ExprTestValue(std::string("12")));
    LVR::ExprValueDelete(value, &chain);
    EXPECT_THAT(reports.reports(), IsEmpty());
}

TEST_F(ExprEvalCore, TypedEntryPointsLeaveTheOutputOnFailure) {
    Tree failing(host, RawNode(82));
    // None of these starting values is what a null would convert to, so a failure that wrote a
    // converted null would be noticed.
    bool b = true;
    int i = 7;
    double r = 2.5;
    ZURUnicodeString s("before");
    EXPECT_FALSE(LVR::ExprEvalBool(host.hooks(), host.ctx(), failing.get(), &b, &chain));
    EXPECT_FALSE(LVR::ExprEvalInt(host.hooks(), host.ctx(), failing.get(), &i, &chain));
    EXPECT_FALSE(LVR::ExprEvalReal(host.hooks(), host.ctx(), failing.get(), &r, &chain));
    EXPECT_FALSE(LVR::ExprEvalString(host.hooks(), host.ctx(), failing.get(), s, &chain));
    EXPECT_TRUE(b);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(r, 2.5);
    EXPECT_EQ(s, "before");

    // The four failures above have already stocked the chain, so ExprEvalValue can draw on a spare
    // value. Since it answers null, the caller has nothing to delete, and the function itself must
    // put that value back.
    const std::size_t idle = exprtest::ChainLength(chain);
    EXPECT_EQ(LVR::ExprEvalValue(host.hooks(), host.ctx(), failing.get(), &chain), nullptr);
    EXPECT_EQ(exprtest::ChainLength(chain), idle) << "the value went back to the chain";
}

// Trees built by hosts can be deeper than the parser allows; the evaluator refuses them with
// one report instead of running out of stack, in both modes.
TEST_F(ExprEvalCore, DepthIsBounded) {
    // NegateOver adds its negations on top of the leaf, so kMaxDepth - 1 of them make exactly
    // kMaxDepth levels, and one more is the smallest tree that must be refused.
    Tree deepest(host, NegateOver(kMaxDepth - 1, Int(1)));
    Tree tooDeep(host, NegateOver(kMaxDepth, Int(1)));

    double r = 0.0;
    EXPECT_TRUE(LVR::ExprEvalReal(host.hooks(), host.ctx(), deepest.get(), &r, &chain));
    // The sign follows from kMaxDepth - 1 negations of 1. If the limit were 10, there would be
    // nine of them and the answer would be -1.0; an odd limit gives an even number of negations
    // and 1.0.
    EXPECT_EQ(r, kMaxDepth % 2 == 0 ? -1.0 : 1.0);
    EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), deepest.get(), &chain), LVRUTL_TYPE_REAL);
    EXPECT_THAT(reports.reports(), IsEmpty());

    EXPECT_FALSE(LVR::ExprEvalReal(host.hooks(), host.ctx(), tooDeep.get(), &r, &chain));
    EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tooDeep.get(), &chain),
              LVRUTL_TYPE_UNSET);
    // One report for each of the two refused evaluations, not one for each level that fails on the
    // way back up.
    EXPECT_THAT(reports.ErrorSubjects(), ElementsAre("", ""));

    // The refusal does not outlive the evaluation.
    EXPECT_TRUE(LVR::ExprEvalReal(host.hooks(), host.ctx(), deepest.get(), &r, &chain));
}

// A host function that evaluates its argument continues the same evaluation one level deeper,
// so the depth adds up across the re-entrant call; a host that swallows the refusal of its
// argument does not rescue the evaluation.
TEST_F(ExprEvalCore, DepthCarriesThroughHostCalls) {
    // Makes a host function that evaluates its argument by calling the evaluator again. When that
    // fails it answers the fallback: no value lets the failure through, while a number hides it
    // from the caller.
    const auto argumentOrDefault = [](std::optional<ExprTestValue> fallback) {
        return [fallback](ExprTestHost& h, LVRUTL_EXPR* node) -> std::optional<ExprTestValue> {
            // The nested evaluation uses a separate chain that is released before returning. The
            // answer is carried out as a plain double, so nothing refers to it afterwards.
            LVRUTLExprValue* own = nullptr;
            double r = 0.0;
            const bool ok = LVR::ExprEvalReal(h.hooks(), h.ctx(),
                                              LVR::ExprExternalFunctionGetArg(node, 0), &r, &own);
            LVR::ExprCleanup(&own);
            return ok ? std::optional<ExprTestValue>(r) : fallback;
        };
    };
    host.functions["arg"] = {1, 1, LVRUTL_TYPE_REAL, argumentOrDefault(std::nullopt)};
    host.functions["forgiving"] = {1, 1, LVRUTL_TYPE_REAL, argumentOrDefault(0.0)};

    // Levels are negations, the call, more negations and the leaf. If the limit were 10, half
    // would be 5: fits has 4 + 1 + 4 + 1 = 10 levels, and the other two have 5 + 1 + 5 + 1 = 12.
    // Each part alone stays within the limit, so only a depth carried through the call can refuse
    // them.
    const int half = kMaxDepth / 2;
    Tree fits(host, NegateOver(half - 1, Ext("arg", {NegateOver(half - 1, Int(1))})));
    Tree tooDeep(host, NegateOver(half, Ext("arg", {NegateOver(half, Int(1))})));
    Tree swallowed(host, NegateOver(half, Ext("forgiving", {NegateOver(half, Int(1))})));

    double r = 0.0;
    EXPECT_TRUE(LVR::ExprEvalReal(host.hooks(), host.ctx(), fits.get(), &r, &chain));
    EXPECT_THAT(reports.reports(), IsEmpty());
    EXPECT_FALSE(LVR::ExprEvalReal(host.hooks(), host.ctx(), tooDeep.get(), &r, &chain));
    // The function answers 0.0 here, yet the outer evaluation must still fail, because the refusal
    // is remembered for the evaluation as a whole.
    EXPECT_FALSE(LVR::ExprEvalReal(host.hooks(), host.ctx(), swallowed.get(), &r, &chain));
    EXPECT_THAT(reports.ErrorSubjects(), ElementsAre("", ""));
    // Each tree reached its host function once, so the two refusals happened inside the argument
    // and not on the way down to the call.
    EXPECT_EQ(host.counts.externalFunctionEval, 3);
}

// The depth limit is sized for threads with a small stack: the deepest trees of the shapes
// whose levels cost the most stack evaluate there, in both modes.
TEST_F(ExprEvalCore, DeepestTreesFitASmallStack) {
    // The variable's value is its own name. A computed name therefore yields a variable that
    // exists at every level, however often VarOf is wrapped around it.
    host.variables["name"] = std::string("name");
    using Wrap = LVRUTL_EXPR* (*)(LVRUTL_EXPR*);
    const struct {
        const char* label;
        // The shapes capture nothing, so they convert to plain function pointers and can share one
        // table.
        Wrap wrap;
    } shapes[] = {
        {"negate", [](LVRUTL_EXPR* n) { return Node(LVRUTL_OP_NEGATE, {n}); }},
        {"add", [](LVRUTL_EXPR* n) { return Node(LVRUTL_OP_ADD, {n}); }},
        {"strcat", [](LVRUTL_EXPR* n) { return Node(LVRUTL_OP_STRCAT, {n}); }},
        {"and",
         [](LVRUTL_EXPR* n) {
             // With a true first operand the result depends on the second, so the deep part has to
             // be evaluated. The constant condition of the iif shape likewise selects the deep
             // branch.
             return Node(LVRUTL_OP_AND, {Int(1), n});
         }},
        {"iif", [](LVRUTL_EXPR* n) { return LVR::ExpreIIF(Int(1), n, Int(2)); }},
        {"identity", [](LVRUTL_EXPR* n) { return Node(LVRUTL_OP_IDENTITY, {n}); }},
        {"computed variable name", [](LVRUTL_EXPR* n) { return VarOf(n); }},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.label);
        LVRUTL_EXPR* root = Var("name");  // two levels: the variable and its name
        // Counting starts at 2 for the levels already there, so kMaxDepth - 2 wraps bring the tree
        // exactly to the limit.
        for (int level = 2; level < kMaxDepth; ++level)
            root = shape.wrap(root);
        Tree tree(host, root);
        // Only the two evaluations run on the small stack; the tree is built outside. The lambda
        // borrows the tree, host and chain by reference, so it must have finished before they go
        // out of scope.
        parsetest::RunOnStack(parsetest::kSmallStack, [&] {
            ZURUnicodeString text;
            EXPECT_TRUE(LVR::ExprEvalString(host.hooks(), host.ctx(), tree.get(), text, &chain));
            LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
            // The null result selects type mode, which descends through the tree by itself and so
            // needs its own check on the same stack.
            EXPECT_TRUE(
                LVR::ExprEval(host.hooks(), host.ctx(), tree.get(), nullptr, &type, &chain));
        });
    }
    // Covers the numeric shapes too: negating or adding the text "name" is not an error and must
    // not be reported.
    EXPECT_THAT(reports.reports(), IsEmpty());
}

}  // namespace
