#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "ExprEvalTestSupport.h"
#include "ExprTestHost.h"
#include "support/ScopedReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using LVR = LVRUTLExpression;
using exprtest::Evaluate;
using exprtest::Ext;
using exprtest::Int;
using exprtest::Node;
using exprtest::Num;
using exprtest::RawNode;
using exprtest::Text;
using exprtest::Tree;
using exprtest::Var;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One operand is also valid for the operators that take a list, such as LVRUTL_OP_ADD and
// LVRUTL_OP_STRCAT, not just for the unary ones.
LVRUTL_EXPR* Op(LVRUTL_EXPR_OP op, LVRUTL_EXPR* a) {
    return Node(op, {a});
}

LVRUTL_EXPR* Op(LVRUTL_EXPR_OP op, LVRUTL_EXPR* a, LVRUTL_EXPR* b) {
    return Node(op, {a, b});
}

// The conditional has a factory of its own in the library, so it is not built from an operator
// code like the other nodes.
LVRUTL_EXPR* Iif(LVRUTL_EXPR* cond, LVRUTL_EXPR* then, LVRUTL_EXPR* otherwise) {
    return LVR::ExpreIIF(cond, then, otherwise);
}

// A probe for operands that must not run: computing it fails the evaluation and leaves one report
// with an empty subject. A tree that holds it and still succeeds has therefore skipped it. Its
// type is still known without computing it, a real.
LVRUTL_EXPR* DivByZero() {
    return Op(LVRUTL_OP_DIV, Int(1), Int(0));
}

// Makes the expected text a std::string before it reaches the value variant. A bare literal is a
// pointer, and pointer to bool is a standard conversion, so it could end up as the boolean
// alternative instead of the text.
std::string S(const char* text) {
    return text;
}

// Googletest makes a new fixture object for each test, so a test may change the variables or hooks
// of its host without touching the others.
class ExprOperators : public ::testing::Test {
protected:
    ExprOperators() {
        // A variable that exists but holds null. It differs from a name the host does not know:
        // "nothing + 1" gives 1, while "1 + undefined" fails.
        host.variables["nothing"] = std::monostate();
        host.variables["x"] = 2;
        host.variables["y"] = 3.5;
    }
    ~ExprOperators() override { LVR::ExprCleanup(&chain); }

    ExprTestHost host;
    // Head of the value records, handed to every evaluation of the test and cleaned up once in the
    // destructor. Records from one table row may still be on it when the next row runs.
    LVRUTLExprValue* chain = nullptr;
    // Records from before the test body starts, so a check for no reports at the end of a test
    // covers all its evaluations.
    lvrutltest::ScopedReports reports;
};

// One row of a value table. The tree is a raw pointer built together with the table, before the
// first row is evaluated, and is handed to a Tree when its turn comes.
struct ValueCase {
    // Used only to label a failure. It is never parsed, so an edit here does not change what is
    // tested; the tree must be edited with it.
    const char* text;  // the formula the tree stands for
    LVRUTL_EXPR* tree;
    LVRUTL_EXPR_TYPE type;
    ExprTestValue value;
};

// Every case evaluates to its value and, in type mode, to the same type.
void ExpectValues(ExprTestHost& host, LVRUTLExprValue** chain,
                  const std::vector<ValueCase>& cases) {
    // The checks in this loop are EXPECT and not ASSERT: an early return would leave the trees of
    // the remaining rows without a Tree to take them.
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        Tree tree(host, c.tree);
        const exprtest::Evaluated got = Evaluate(host, tree.get(), chain);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.type, c.type);
        // Variants are equal only when they hold the same alternative, so a real 3.0 does not
        // match an int 3. Values compare with ==, which means a NaN row could never pass and a
        // -0.0 row would also accept 0.0; such results need a test of their own.
        EXPECT_EQ(got.value, c.value);
        // Type mode runs on the same tree after the value was computed, and must announce the type
        // that the value turned out to have.
        EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), chain), c.type);
    }
}

TEST_F(ExprOperators, Arithmetic) {
    ExpectValues(
        host, &chain,
        {
            {"1 + 2", Op(LVRUTL_OP_ADD, Int(1), Int(2)), LVRUTL_TYPE_REAL, 3.0},
            {"add(7)", Op(LVRUTL_OP_ADD, Int(7)), LVRUTL_TYPE_REAL, 7.0},
            {"add(1, 2, 3.5, x)", Node(LVRUTL_OP_ADD, {Int(1), Int(2), Num(3.5), Var("x")}),
             LVRUTL_TYPE_REAL, 8.5},
            {"mul(2, 3, 4)", Node(LVRUTL_OP_MUL, {Int(2), Int(3), Int(4)}), LVRUTL_TYPE_REAL, 24.0},
            {"\"2\" * \"3\"", Op(LVRUTL_OP_MUL, Text("2"), Text("3")), LVRUTL_TYPE_REAL, 6.0},
            {"\"abc\" + 1", Op(LVRUTL_OP_ADD, Text("abc"), Int(1)), LVRUTL_TYPE_REAL, 1.0},
            {"nothing + 1", Op(LVRUTL_OP_ADD, Var("nothing"), Int(1)), LVRUTL_TYPE_REAL, 1.0},
            {"7 - 10", Op(LVRUTL_OP_SUB, Int(7), Int(10)), LVRUTL_TYPE_REAL, -3.0},
            {"7 / 2", Op(LVRUTL_OP_DIV, Int(7), Int(2)), LVRUTL_TYPE_REAL, 3.5},
            {"0 / 1", Op(LVRUTL_OP_DIV, Int(0), Int(1)), LVRUTL_TYPE_REAL, 0.0},
            {"mod(-7, 3)", Op(LVRUTL_OP_MOD, Int(-7), Int(3)), LVRUTL_TYPE_REAL, -1.0},
            {"mod(7, -3)", Op(LVRUTL_OP_MOD, Int(7), Int(-3)), LVRUTL_TYPE_REAL, 1.0},
            {"mod(7.5, 2)", Op(LVRUTL_OP_MOD, Num(7.5), Int(2)), LVRUTL_TYPE_REAL, 1.5},
            {"2 ** 10", Op(LVRUTL_OP_POW, Int(2), Int(10)), LVRUTL_TYPE_REAL, 1024.0},
            {"4 ** 0.5", Op(LVRUTL_OP_POW, Int(4), Num(0.5)), LVRUTL_TYPE_REAL, 2.0},
            {"1e308 * 10", Op(LVRUTL_OP_MUL, Num(1e308), Int(10)), LVRUTL_TYPE_REAL, kInf},
            {"-(5)", Op(LVRUTL_OP_NEGATE, Int(5)), LVRUTL_TYPE_REAL, -5.0},
            {"-\"2.5\"", Op(LVRUTL_OP_NEGATE, Text("2.5")), LVRUTL_TYPE_REAL, -2.5},
        });
    EXPECT_THAT(reports.reports(), IsEmpty());
}

TEST_F(ExprOperators, SignsAndNaNsPassThroughArithmetic) {
    Tree negatedZero(host, Op(LVRUTL_OP_NEGATE, Num(0.0)));
    Tree byNaN(host, Op(LVRUTL_OP_DIV, Int(1), Num(kNaN)));
    Tree firstOfOne(host, Op(LVRUTL_OP_ADD, Num(-0.0)));
    double r = 0.0;
    ASSERT_TRUE(LVR::ExprEvalReal(host.hooks(), host.ctx(), negatedZero.get(), &r, &chain));
    EXPECT_TRUE(r == 0.0 && std::signbit(r));
    ASSERT_TRUE(LVR::ExprEvalReal(host.hooks(), host.ctx(), byNaN.get(), &r, &chain));
    EXPECT_TRUE(std::isnan(r));
    ASSERT_TRUE(LVR::ExprEvalReal(host.hooks(), host.ctx(), firstOfOne.get(), &r, &chain));
    EXPECT_TRUE(r == 0.0 && std::signbit(r)) << "one operand is taken as it is";
    EXPECT_THAT(reports.reports(), IsEmpty());
}

TEST_F(ExprOperators, UnaryStringAndBitOperators) {
    ExpectValues(host, &chain,
                 {
                     {"!0", Op(LVRUTL_OP_NOT, Int(0)), LVRUTL_TYPE_BOOL, true},
                     {"!\"false\"", Op(LVRUTL_OP_NOT, Text("false")), LVRUTL_TYPE_BOOL, true},
                     {"!\"no\"", Op(LVRUTL_OP_NOT, Text("no")), LVRUTL_TYPE_BOOL, false},
                     {"!nothing", Op(LVRUTL_OP_NOT, Var("nothing")), LVRUTL_TYPE_BOOL, true},
                     {"~0", Op(LVRUTL_OP_BITNOT, Int(0)), LVRUTL_TYPE_INT, -1},
                     {"~2.9", Op(LVRUTL_OP_BITNOT, Num(2.9)), LVRUTL_TYPE_INT, -3},
                     {"strcat(1, 2.5, true, nothing, \"z\")",
                      Node(LVRUTL_OP_STRCAT, {Int(1), Num(2.5), Op(LVRUTL_OP_NOT, Int(0)),
                                              Var("nothing"), Text("z")}),
                      LVRUTL_TYPE_STRING, S("12.5truez")},
                     {"strcat(0.1)", Op(LVRUTL_OP_STRCAT, Num(0.1)), LVRUTL_TYPE_STRING, S("0.1")},
                     {"strcat(2.0)", Op(LVRUTL_OP_STRCAT, Num(2.0)), LVRUTL_TYPE_STRING, S("2")},
                     {"3 & 5", Op(LVRUTL_OP_BITAND, Int(3), Int(5)), LVRUTL_TYPE_INT, 1},
                     {"3 | 5", Op(LVRUTL_OP_BITOR, Int(3), Int(5)), LVRUTL_TYPE_INT, 7},
                     {"3 ^ 5", Op(LVRUTL_OP_BITXOR, Int(3), Int(5)), LVRUTL_TYPE_INT, 6},
                     {"-1 & 2.9", Op(LVRUTL_OP_BITAND, Int(-1), Num(2.9)), LVRUTL_TYPE_INT, 2},
                     {"\"12\" | 1", Op(LVRUTL_OP_BITOR, Text("12"), Int(1)), LVRUTL_TYPE_INT, 13},
                 });
    EXPECT_THAT(reports.reports(), IsEmpty());
}

// The left operand is a 32-bit pattern; only the low five bits of the distance count, and a
// negative distance shifts the other way, logically.
TEST_F(ExprOperators, Shifts) {
    // Worked rows: in shiftl(-1, -33) the distance is negative, so the shift goes right, and the
    // low five bits of 33 leave 1; 0xFFFFFFFF shifted right by one is 0x7FFFFFFF, INT_MAX.
    // shiftr(-8, 1) turns 0xFFFFFFF8 into 0x7FFFFFFC, 2147483644, with no copy of the sign bit.
    // INT_MIN as a distance has no positive counterpart in an int, but its low five bits are 0, so
    // the operand comes back unchanged.
    ExpectValues(
        host, &chain,
        {
            {"shiftl(1, 3)", Op(LVRUTL_OP_SHIFTL, Int(1), Int(3)), LVRUTL_TYPE_INT, 8},
            {"shiftl(1, 32)", Op(LVRUTL_OP_SHIFTL, Int(1), Int(32)), LVRUTL_TYPE_INT, 1},
            {"shiftl(1, 33)", Op(LVRUTL_OP_SHIFTL, Int(1), Int(33)), LVRUTL_TYPE_INT, 2},
            {"shiftl(1, 31)", Op(LVRUTL_OP_SHIFTL, Int(1), Int(31)), LVRUTL_TYPE_INT, INT_MIN},
            {"shiftl(-1, 1)", Op(LVRUTL_OP_SHIFTL, Int(-1), Int(1)), LVRUTL_TYPE_INT, -2},
            {"shiftl(16, -2)", Op(LVRUTL_OP_SHIFTL, Int(16), Int(-2)), LVRUTL_TYPE_INT, 4},
            {"shiftl(-1, -33)", Op(LVRUTL_OP_SHIFTL, Int(-1), Int(-33)), LVRUTL_TYPE_INT, INT_MAX},
            {"shiftl(3, -2147483648)", Op(LVRUTL_OP_SHIFTL, Int(3), Int(INT_MIN)), LVRUTL_TYPE_INT,
             3},
            {"shiftr(-8, 1)", Op(LVRUTL_OP_SHIFTR, Int(-8), Int(1)), LVRUTL_TYPE_INT, 2147483644},
            {"shiftr(-1, 28)", Op(LVRUTL_OP_SHIFTR, Int(-1), Int(28)), LVRUTL_TYPE_INT, 15},
            {"shiftr(1, -31)", Op(LVRUTL_OP_SHIFTR, Int(1), Int(-31)), LVRUTL_TYPE_INT, INT_MIN},
            {"shiftr(5, 64)", Op(LVRUTL_OP_SHIFTR, Int(5), Int(64)), LVRUTL_TYPE_INT, 5},
            {"shiftl(1.9, \"2\")", Op(LVRUTL_OP_SHIFTL, Num(1.9), Text("2")), LVRUTL_TYPE_INT, 4},
        });
}

// As numbers when both operands are numeric (blanks around a number allowed, the empty text
// is 0), otherwise as texts in signed byte order.
TEST_F(ExprOperators, Relations) {
    // "10" < "9" is false because both texts are numeric and 10 is not below 9; strlt(10, 9)
    // compares texts and is true, as '1' sorts before '9'. Null is not numeric: against 0 it is
    // compared as an empty text with "0", so they differ, although the empty text itself equals 0.
    // As a signed byte \x80 is -128 and sorts before 'a'. NaN >= NaN is false, so that relation
    // cannot be computed as the opposite of <.
    ExpectValues(
        host, &chain,
        {
            {"2 == 2.0", Op(LVRUTL_OP_EQ, Int(2), Num(2.0)), LVRUTL_TYPE_BOOL, true},
            {"\"2\" == \"2.0\"", Op(LVRUTL_OP_EQ, Text("2"), Text("2.0")), LVRUTL_TYPE_BOOL, true},
            {"\"10\" < 9", Op(LVRUTL_OP_LT, Text("10"), Int(9)), LVRUTL_TYPE_BOOL, false},
            {"\"10\" < \"9\"", Op(LVRUTL_OP_LT, Text("10"), Text("9")), LVRUTL_TYPE_BOOL, false},
            {"\"abc\" < 1", Op(LVRUTL_OP_LT, Text("abc"), Int(1)), LVRUTL_TYPE_BOOL, false},
            {"\" 5\" == 5", Op(LVRUTL_OP_EQ, Text(" 5"), Int(5)), LVRUTL_TYPE_BOOL, true},
            {"\"5 \" == 5", Op(LVRUTL_OP_EQ, Text("5 "), Int(5)), LVRUTL_TYPE_BOOL, true},
            {"\"5x\" == 5", Op(LVRUTL_OP_EQ, Text("5x"), Int(5)), LVRUTL_TYPE_BOOL, false},
            {"\"\" == 0", Op(LVRUTL_OP_EQ, Text(""), Int(0)), LVRUTL_TYPE_BOOL, true},
            {"\"\" < 1", Op(LVRUTL_OP_LT, Text(""), Int(1)), LVRUTL_TYPE_BOOL, true},
            {"nothing == 0", Op(LVRUTL_OP_EQ, Var("nothing"), Int(0)), LVRUTL_TYPE_BOOL, false},
            {"nothing == \"\"", Op(LVRUTL_OP_EQ, Var("nothing"), Text("")), LVRUTL_TYPE_BOOL, true},
            {"\"a\" < \"b\"", Op(LVRUTL_OP_LT, Text("a"), Text("b")), LVRUTL_TYPE_BOOL, true},
            {"\"B\" < \"a\"", Op(LVRUTL_OP_LT, Text("B"), Text("a")), LVRUTL_TYPE_BOOL, true},
            {"\"\\x80\" < \"a\"", Op(LVRUTL_OP_LT, Text("\x80"), Text("a")), LVRUTL_TYPE_BOOL,
             true},
            {"2 > 1", Op(LVRUTL_OP_GT, Int(2), Int(1)), LVRUTL_TYPE_BOOL, true},
            {"2 <= 2", Op(LVRUTL_OP_LE, Int(2), Int(2)), LVRUTL_TYPE_BOOL, true},
            {"3 >= 4", Op(LVRUTL_OP_GE, Int(3), Int(4)), LVRUTL_TYPE_BOOL, false},
            {"\"b\" >= \"a\"", Op(LVRUTL_OP_GE, Text("b"), Text("a")), LVRUTL_TYPE_BOOL, true},
            {"\"a\" != \"a\"", Op(LVRUTL_OP_NE, Text("a"), Text("a")), LVRUTL_TYPE_BOOL, false},
            {"nan == nan", Op(LVRUTL_OP_EQ, Num(kNaN), Num(kNaN)), LVRUTL_TYPE_BOOL, false},
            {"nan != nan", Op(LVRUTL_OP_NE, Num(kNaN), Num(kNaN)), LVRUTL_TYPE_BOOL, true},
            {"nan < 1", Op(LVRUTL_OP_LT, Num(kNaN), Int(1)), LVRUTL_TYPE_BOOL, false},
            {"nan >= nan", Op(LVRUTL_OP_GE, Num(kNaN), Num(kNaN)), LVRUTL_TYPE_BOOL, false},
            {"streq(\"2\", \"2.0\")", Op(LVRUTL_OP_STREQ, Text("2"), Text("2.0")), LVRUTL_TYPE_BOOL,
             false},
            {"strlt(10, 9)", Op(LVRUTL_OP_STRLT, Int(10), Int(9)), LVRUTL_TYPE_BOOL, true},
            {"strgt(\"a\", \"B\")", Op(LVRUTL_OP_STRGT, Text("a"), Text("B")), LVRUTL_TYPE_BOOL,
             true},
            {"strle(\"a\", \"a\")", Op(LVRUTL_OP_STRLE, Text("a"), Text("a")), LVRUTL_TYPE_BOOL,
             true},
            {"strge(\"a\", \"ab\")", Op(LVRUTL_OP_STRGE, Text("a"), Text("ab")), LVRUTL_TYPE_BOOL,
             false},
            {"strne(\"a\", \"A\")", Op(LVRUTL_OP_STRNE, Text("a"), Text("A")), LVRUTL_TYPE_BOOL,
             true},
            {"strlt(\"\\x80\", \"a\")", Op(LVRUTL_OP_STRLT, Text("\x80"), Text("a")),
             LVRUTL_TYPE_BOOL, true},
        });
}

// cmp and strcmp order texts by unsigned bytes, unlike the relations.
TEST_F(ExprOperators, ThreeWayComparisons) {
    // The results are exactly -1, 0 or 1, so a raw byte difference would not pass. As an unsigned
    // byte \x80 is 128 and sorts after 'a', the reverse of the relations. cmp answers 0 when
    // neither side is smaller, which includes a NaN, so 0 does not imply that == holds. cmp("10",
    // "9") compares numbers and gives 1, while strcmp(10, 9) compares texts and gives -1.
    ExpectValues(
        host, &chain,
        {
            {"cmp(1, 2)", Op(LVRUTL_OP_CMP, Int(1), Int(2)), LVRUTL_TYPE_INT, -1},
            {"cmp(\"b\", \"a\")", Op(LVRUTL_OP_CMP, Text("b"), Text("a")), LVRUTL_TYPE_INT, 1},
            {"cmp(2, \"2\")", Op(LVRUTL_OP_CMP, Int(2), Text("2")), LVRUTL_TYPE_INT, 0},
            {"cmp(\"10\", \"9\")", Op(LVRUTL_OP_CMP, Text("10"), Text("9")), LVRUTL_TYPE_INT, 1},
            {"cmp(nan, 1)", Op(LVRUTL_OP_CMP, Num(kNaN), Int(1)), LVRUTL_TYPE_INT, 0},
            {"cmp(\"a\", \"ab\")", Op(LVRUTL_OP_CMP, Text("a"), Text("ab")), LVRUTL_TYPE_INT, -1},
            {"cmp(\"\\x80\", \"a\")", Op(LVRUTL_OP_CMP, Text("\x80"), Text("a")), LVRUTL_TYPE_INT,
             1},
            {"strcmp(10, 9)", Op(LVRUTL_OP_STRCMP, Int(10), Int(9)), LVRUTL_TYPE_INT, -1},
            {"strcmp(\"abc\", \"abd\")", Op(LVRUTL_OP_STRCMP, Text("abc"), Text("abd")),
             LVRUTL_TYPE_INT, -1},
            {"strcmp(\"b\", \"b\")", Op(LVRUTL_OP_STRCMP, Text("b"), Text("b")), LVRUTL_TYPE_INT,
             0},
            {"strcmp(\"\\x80\", \"a\")", Op(LVRUTL_OP_STRCMP, Text("\x80"), Text("a")),
             LVRUTL_TYPE_INT, 1},
            {"strcmp_nc(\"ABC\", \"abd\")", Op(LVRUTL_OP_STRCMP_NC, Text("ABC"), Text("abd")),
             LVRUTL_TYPE_INT, -1},
            {"strcmp_nc(\"ABC\", \"abc\")", Op(LVRUTL_OP_STRCMP_NC, Text("ABC"), Text("abc")),
             LVRUTL_TYPE_INT, 0},
            {"strcmp_nc(\"zz\", \"A\")", Op(LVRUTL_OP_STRCMP_NC, Text("zz"), Text("A")),
             LVRUTL_TYPE_INT, 1},
        });
}

TEST_F(ExprOperators, LogicalOperators) {
    ExpectValues(host, &chain,
                 {
                     {"1 && 0", Op(LVRUTL_OP_AND, Int(1), Int(0)), LVRUTL_TYPE_BOOL, false},
                     {"1 && \"x\"", Op(LVRUTL_OP_AND, Int(1), Text("x")), LVRUTL_TYPE_BOOL, true},
                     {"0 && 1/0", Op(LVRUTL_OP_AND, Int(0), DivByZero()), LVRUTL_TYPE_BOOL, false},
                     {"0 || \"\"", Op(LVRUTL_OP_OR, Int(0), Text("")), LVRUTL_TYPE_BOOL, false},
                     {"0 || 2", Op(LVRUTL_OP_OR, Int(0), Int(2)), LVRUTL_TYPE_BOOL, true},
                     {"1 || 1/0", Op(LVRUTL_OP_OR, Int(1), DivByZero()), LVRUTL_TYPE_BOOL, true},
                     {"1 ^^ 1", Op(LVRUTL_OP_XOR, Int(1), Int(1)), LVRUTL_TYPE_BOOL, false},
                     {"0 ^^ \"a\"", Op(LVRUTL_OP_XOR, Int(0), Text("a")), LVRUTL_TYPE_BOOL, true},
                 });
    EXPECT_THAT(reports.reports(), IsEmpty()) << "a second operand that is not needed never runs";
}

TEST_F(ExprOperators, ShortCircuitSkipsTheHostCall) {
    const struct {
        const char* text;
        LVRUTL_EXPR_OP op;
        int first;
        // How many calls of the host function the row should cause: 0 where the first operand
        // decides, 1 otherwise, and 1 in both ^^ rows.
        int calls;
    } cases[] = {
        {"0 && f()", LVRUTL_OP_AND, 0, 0}, {"1 && f()", LVRUTL_OP_AND, 1, 1},
        {"1 || f()", LVRUTL_OP_OR, 1, 0},  {"0 || f()", LVRUTL_OP_OR, 0, 1},
        {"0 ^^ f()", LVRUTL_OP_XOR, 0, 1}, {"1 ^^ f()", LVRUTL_OP_XOR, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Tree tree(host, Op(c.op, Int(c.first), Ext("answer")));
        // The counter runs on through the whole table, so each row is judged by its difference.
        const int before = host.counts.externalFunctionEval;
        EXPECT_TRUE(Evaluate(host, tree.get(), &chain).ok);
        EXPECT_EQ(host.counts.externalFunctionEval - before, c.calls);
    }
}

// The type comes from both branches; then only the chosen branch is computed and converted.
TEST_F(ExprOperators, Conditional) {
    ExpectValues(
        host, &chain,
        {
            {"iif(1, 2, 3.5)", Iif(Int(1), Int(2), Num(3.5)), LVRUTL_TYPE_REAL, 2.0},
            {"iif(0, 2, \"x\")", Iif(Int(0), Int(2), Text("x")), LVRUTL_TYPE_STRING, S("x")},
            {"iif(1, 2, \"x\")", Iif(Int(1), Int(2), Text("x")), LVRUTL_TYPE_STRING, S("2")},
            {"iif(1, 1 < 2, 5)", Iif(Int(1), Op(LVRUTL_OP_LT, Int(1), Int(2)), Int(5)),
             LVRUTL_TYPE_STRING, S("true")},
            {"iif(1, 1, 2)", Iif(Int(1), Int(1), Int(2)), LVRUTL_TYPE_INT, 1},
            {"iif(0, 1 < 2, 1 > 2)",
             Iif(Int(0), Op(LVRUTL_OP_LT, Int(1), Int(2)), Op(LVRUTL_OP_GT, Int(1), Int(2))),
             LVRUTL_TYPE_BOOL, false},
            {"iif(\"false\", 1, 2)", Iif(Text("false"), Int(1), Int(2)), LVRUTL_TYPE_INT, 2},
            {"iif(x > 1, y, x)", Iif(Op(LVRUTL_OP_GT, Var("x"), Int(1)), Var("y"), Var("x")),
             LVRUTL_TYPE_REAL, 3.5},
            {"iif(0, 2.5, x)", Iif(Int(0), Num(2.5), Var("x")), LVRUTL_TYPE_REAL, 2.0},
            {"iif(1, 2, 1/0)", Iif(Int(1), Int(2), DivByZero()), LVRUTL_TYPE_REAL, 2.0},
        });
    EXPECT_THAT(reports.reports(), IsEmpty());
}

// Branches that agree on null: type mode answers null, while the value is stored as text, like
// every type that is not a number or a boolean.
TEST_F(ExprOperators, ConditionalOverNullBranchesStoresText) {
    // ExpectValues does not fit here, since it wants both modes to agree on the type.
    Tree tree(host, Iif(Int(1), Var("nothing"), Var("nothing")));
    const exprtest::Evaluated got = Evaluate(host, tree.get(), &chain);
    EXPECT_EQ(got.type, LVRUTL_TYPE_STRING);
    EXPECT_EQ(got.value, ExprTestValue(S("")));
    EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain), LVRUTL_TYPE_NULL);
}

TEST_F(ExprOperators, ConditionalComputesOnlyTheChosenBranch) {
    host.variables["x"] = 1;
    Tree tree(host, Iif(Int(1), Var("x"), Ext("answer")));
    // The value is still an int, and the counters below separate asking for a type from computing
    // a value.
    EXPECT_EQ(Evaluate(host, tree.get(), &chain).value, ExprTestValue(1));
    EXPECT_EQ(host.counts.variableEval, 1);
    EXPECT_EQ(host.counts.externalFunctionEval, 0);
    EXPECT_EQ(host.counts.variableType, 1) << "both branch types are asked for";
    EXPECT_EQ(host.counts.externalFunctionType, 1);
}

// Without a type hook neither branch's type is known: both are unset, so the value is text.
TEST_F(ExprOperators, ConditionalOverUntypedVariablesGivesText) {
    // Changes the hook record of this test's host only. It must happen before the evaluation,
    // which looks for the branch types.
    host.hooks()->VariableType = nullptr;
    Tree tree(host, Iif(Var("x"), Var("x"), Var("y")));
    const exprtest::Evaluated got = Evaluate(host, tree.get(), &chain);
    EXPECT_EQ(got.type, LVRUTL_TYPE_STRING);
    // The condition x is 2, hence true, and picks x again; its int is stored as the text "2".
    EXPECT_EQ(got.value, ExprTestValue(S("2")));
    // Type mode passes the unset type on, whereas value mode has to settle on a type it can store.
    EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain), LVRUTL_TYPE_UNSET);
}

// One row of the failure table; as in ValueCase, the text is a label and the tree goes to a Tree
// when the row runs.
struct FailureCase {
    const char* text;
    LVRUTL_EXPR* tree;
    std::vector<std::string> subjects;  // the third texts of the reports, in order
};

TEST_F(ExprOperators, Failures) {
    const FailureCase cases[] = {
        {"1 / 0", DivByZero(), {""}},
        {"1 / -0.0", Op(LVRUTL_OP_DIV, Int(1), Num(-0.0)), {""}},
        {"1 / \"\"", Op(LVRUTL_OP_DIV, Int(1), Text("")), {""}},
        {"1 % 0", Op(LVRUTL_OP_MOD, Int(1), Int(0)), {""}},
        {"mod(1, -0.0)", Op(LVRUTL_OP_MOD, Int(1), Num(-0.0)), {""}},
        {"mod(inf, 2)", Op(LVRUTL_OP_MOD, Num(kInf), Int(2)), {"MOD"}},
        {"1e308 ** 2", Op(LVRUTL_OP_POW, Num(1e308), Int(2)), {"POW"}},
        {"-8 ** 0.5", Op(LVRUTL_OP_POW, Int(-8), Num(0.5)), {"POW"}},
        {"0 ** -1", Op(LVRUTL_OP_POW, Int(0), Int(-1)), {"POW"}},
        {"add(1, 2, 1/0)", Node(LVRUTL_OP_ADD, {Int(1), Int(2), DivByZero()}), {""}},
        {"1/0 - f()", Op(LVRUTL_OP_SUB, DivByZero(), Ext("answer")), {""}},
        {"strcat(\"a\", 1/0)", Op(LVRUTL_OP_STRCAT, Text("a"), DivByZero()), {""}},
        {"!(1/0)", Op(LVRUTL_OP_NOT, DivByZero()), {""}},
        {"1 < 1/0", Op(LVRUTL_OP_LT, Int(1), DivByZero()), {""}},
        {"1 && 1/0", Op(LVRUTL_OP_AND, Int(1), DivByZero()), {""}},
        {"0 || 1/0", Op(LVRUTL_OP_OR, Int(0), DivByZero()), {""}},
        {"0 ^^ 1/0", Op(LVRUTL_OP_XOR, Int(0), DivByZero()), {""}},
        {"iif(1/0, 1, 2)", Iif(DivByZero(), Int(1), Int(2)), {""}},
        {"iif(0, 2, 1/0)", Iif(Int(0), Int(2), DivByZero()), {""}},
        {"iif(1, bad, 2)", Iif(Int(1), RawNode(82), Int(2)), {"", ""}},
        {"1 + undefined", Op(LVRUTL_OP_ADD, Int(1), Var("undefined")), {}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.text);
        reports.Clear();
        Tree tree(host, c.tree);
        const exprtest::Evaluated got = Evaluate(host, tree.get(), &chain);
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.type, LVRUTL_TYPE_NULL);
        EXPECT_THAT(reports.ErrorSubjects(), ElementsAreArray(c.subjects));
    }
    EXPECT_EQ(host.counts.externalFunctionEval, 0) << "a failing operand stops its node";
}

// The math-error rule looks at errno around the call only: an errno left over from before does
// not fail an operator that succeeds.
TEST_F(ExprOperators, EarlierErrnoDoesNotLeakIn) {
    Tree tree(host, Op(LVRUTL_OP_POW, Int(2), Int(3)));
    errno = ERANGE;
    double r = 0.0;
    EXPECT_TRUE(LVR::ExprEvalReal(host.hooks(), host.ctx(), tree.get(), &r, &chain));
    EXPECT_EQ(r, 8.0);
    EXPECT_THAT(reports.reports(), IsEmpty());
}

}  // namespace
