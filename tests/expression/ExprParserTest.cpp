/*
 * Checks what the expression parser makes of a text, mainly through tables that pair it with the
 * prefix-form dump of its tree, so that precedence, names, literals and calls can be read off the
 * nesting. Many tests go through Validate, which also demands that nothing is left over; others
 * call single parse levels to see where the cursor stops. The fixture's host records the names it
 * is asked about and its reports object collects messages, both over a whole test. The last two
 * tests parse without hooks and compare building a tree with merely scanning the text.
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
using parsetest::DumpOf;
using parsetest::ParseWith;
using parsetest::Real;
using parsetest::Validate;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct TreeCase {
    std::string text;
    std::string dump;
};

// A host that accepts every variable name, and the reports made while a test runs.
class ExprParser : public ::testing::Test {
protected:
    ExprParser() { host.acceptAllVariableNames = true; }

    // Neither the host nor the reports are reset between cases, so the final check covers the
    // whole table, and a test may look at the names the host was asked for over all its cases.
    void ExpectTrees(const std::vector<TreeCase>& cases) {
        for (const TreeCase& c : cases) {
            SCOPED_TRACE("text \"" + c.text + "\"");
            const parsetest::Validated got = Validate(host, c.text);
            // True only if the whole text was used, so a case cannot pass on a matching tree with
            // unread text behind it.
            EXPECT_TRUE(got.ok);
            EXPECT_EQ(got.dump, c.dump);
        }
        EXPECT_THAT(reports.Subjects(), IsEmpty());
    }

    ExprTestHost host;
    lvrutltest::ScopedReports reports;
};

// The less obvious rules: a sign binds tighter than **, so "-2 ** 2" squares negate(2); ** groups
// to the right, so "2 ** 3 ** 2" is 2 to the 9th; ^^ sits between || and &&. Both shifts share one
// level and group to the left, as do + with - and * with / and %.
TEST_F(ExprParser, PrecedenceAndAssociativity) {
    ExpectTrees({
        {"1 + 2 * 3", "add(1,mul(2,3))"},
        {"(1 + 2) * 3", "mul(add(1,2),3)"},
        {"((a))", "a"},
        {"2 ** 3 ** 2", "pow(2,pow(3,2))"},
        {"-2 ** 2", "pow(negate(2),2)"},
        {"2 ** -x * 3", "mul(pow(2,negate(x)),3)"},
        {"a ? b : c ? d : e", "ifexpr(a,b,ifexpr(c,d,e))"},
        {"a ? b ? c : d : e", "ifexpr(a,ifexpr(b,c,d),e)"},
        {"a + 1 ? b || c : d", "ifexpr(add(a,1),or(b,c),d)"},
        {"a | b && c || d ^^ e", "or(and(bitor(a,b),c),xor(d,e))"},
        {"a || b && c ^^ d", "or(a,xor(and(b,c),d))"},
        {"a & b | c & d", "bitor(bitand(a,b),bitand(c,d))"},
        {"a == b & c == d", "bitand(eq(a,b),eq(c,d))"},
        {"a < b == c < d", "eq(lt(a,b),lt(c,d))"},
        {"a == b < c", "eq(a,lt(b,c))"},
        {"a << b < c", "lt(shiftl(a,b),c)"},
        {"a >= b >> c", "ge(a,shiftr(b,c))"},
        {"a >> b << c", "shiftl(shiftr(a,b),c)"},
        {"a + b >> c - d", "shiftr(add(a,b),sub(c,d))"},
        {"a - b + c", "add(sub(a,b),c)"},
        {"a * b / c % d", "mod(div(mul(a,b),c),d)"},
        {"a + b * c - d / e", "sub(add(a,mul(b,c)),div(d,e))"},
        {"-a * -b", "mul(negate(a),negate(b))"},
        {"!-~+x", "not(negate(bitnot(real(x))))"},
        {"- - x", "negate(negate(x))"},
        {"\t1\t+ 2 ", "add(1,2)"},
    });
}

// Symbols and words are not interchangeable for comparisons: "a < b" builds lt but "a LT b" builds
// strlt, and the same split holds for eq, ne, le, gt and ge. Words match in either case, and "a
// lt(b)" shows that a parenthesis ends a word as well as a blank does.
TEST_F(ExprParser, EveryOperatorFormBuildsItsCode) {
    ExpectTrees({
        {"a || b", "or(a,b)"},
        {"a OR b", "or(a,b)"},
        {"a ^^ b", "xor(a,b)"},
        {"a Xor b", "xor(a,b)"},
        {"a && b", "and(a,b)"},
        {"a and b", "and(a,b)"},
        {"a | b", "bitor(a,b)"},
        {"a ^ b", "bitxor(a,b)"},
        {"a & b", "bitand(a,b)"},
        {"a == b", "eq(a,b)"},
        {"a = b", "eq(a,b)"},
        {"a != b", "ne(a,b)"},
        {"a <> b", "ne(a,b)"},
        {"a <=> b", "cmp(a,b)"},
        {"a cmp b", "strcmp(a,b)"},
        {"a eq b", "streq(a,b)"},
        {"a NE b", "strne(a,b)"},
        {"a <= b", "le(a,b)"},
        {"a < b", "lt(a,b)"},
        {"a >= b", "ge(a,b)"},
        {"a > b", "gt(a,b)"},
        {"a le b", "strle(a,b)"},
        {"a LT b", "strlt(a,b)"},
        {"a ge b", "strge(a,b)"},
        {"a gt b", "strgt(a,b)"},
        {"a >> b", "shiftr(a,b)"},
        {"a << b", "shiftl(a,b)"},
        {"a + b", "add(a,b)"},
        {"a - b", "sub(a,b)"},
        {"a . b", "strcat(a,b)"},
        {"a cat b", "strcat(a,b)"},
        {"a * b", "mul(a,b)"},
        {"a / b", "div(a,b)"},
        {"a % b", "mod(a,b)"},
        {"a ** b", "pow(a,b)"},
        {"+a", "real(a)"},
        {"-a", "negate(a)"},
        {"~a", "bitnot(a)"},
        {"!a", "not(a)"},
        // Operators need no blanks; words only need to end.
        {"a&&b||c", "or(and(a,b),c)"},
        {"a.b", "strcat(a,b)"},
        {"a lt(b)", "strlt(a,b)"},
    });
}

// Word operators and zero-argument built-ins are variables where an operand stands, and the
// comparison words keep their numeric codes when called as functions.
TEST_F(ExprParser, NamesAreVariablesUnlessCalled) {
    // In "and and and" the outer words stand where operands are expected and only the middle one
    // is an operator. "lt(a, b)" gives lt although the infix word gives strlt. A blank before the
    // parenthesis still makes a call, as in "ifexpr (a, b, c)", and iif builds the same node as ?:
    // does.
    ExpectTrees({
        {"and and and", "and(and,and)"},
        {"cat cat cat", "strcat(cat,cat)"},
        {"pi", "pi"},
        {"pi()", "pi()"},
        {"lt(a, b)", "lt(a,b)"},
        {"cmp(a, b)", "cmp(a,b)"},
        {"MAX(1, 2)", "max(1,2)"},
        {"iif(a, b, c)", "ifexpr(a,b,c)"},
        {"ifexpr (a, b, c)", "ifexpr(a,b,c)"},
    });
}

// A point or an exponent makes a real even of a whole number; the padding added by Real lets the
// dump tell the real 3 from the integer 3. 2147483647 is the largest decimal kept as an integer,
// one more becomes a real. The dot depends on its place: ".5" where an operand is due is one half,
// but in "1 .5" it joins 1 and 5. A sign is never part of the literal, so "-5" is negate(5).
TEST_F(ExprParser, NumbersAndStrings) {
    ExpectTrees({
        {"3", "3"},
        {"0003", "3"},
        {"3.0", Real("3")},
        {"3e0", Real("3")},
        {"1E5", Real("100000")},
        {"1e10", Real("1e+10")},
        {"0x1A", "26"},
        {"0x1E", Real("30")},
        {"0x7FFFFFFF", "2147483647"},
        {"2147483647", "2147483647"},
        {"2147483648", Real("2147483648")},
        {".5", Real("0.5")},
        {"1.5", Real("1.5")},
        {"1 .5", "strcat(1,5)"},
        {"-5", "negate(5)"},
        {"\"say 'hi'\"", "\"say 'hi'\""},
        {"'say \"hi\"'", "\"say \\\"hi\\\"\""},
        {"'tab\\there'", "\"tab\\there\""},
        {"\"\"", "\"\""},
    });
}

// Short runs of digits are read as integers directly, longer ones and reals by strtod; the
// results must not show where one way ends and the other begins.
TEST_F(ExprParser, IntegersAtTheEdgesOfTheDirectReading) {
    // The pair 999999999 and 1000000000 differs by one digit in length, and "0000000042" is as
    // long as the second though its value is small. "7." and "5E2" start as plain digits and turn
    // real only at the next character, while "12 + 3" and "(8)" end the run at a blank and a
    // parenthesis.
    ExpectTrees({
        {"999999999", "999999999"},
        {"1000000000", "1000000000"},
        {"0000000042", "42"},
        {"0X1A", "26"},
        {"7.", Real("7")},
        {"5E2", Real("500")},
        {"12 + 3", "add(12,3)"},
        {"(8)", "8"},
    });
}

TEST_F(ExprParser, LineEndsAreNotBlanksBeforeANumber) {
    // The + has been read, so the line end leaves it without an operand, and the addition loses
    // its left side too. A tab in the same place would be skipped.
    const parsetest::Validated got = Validate(host, "1 +\n2");
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.dump, "");
}

TEST_F(ExprParser, SubscriptsBuildAComputedName) {
    LVRUTL_EXPR* tree = nullptr;
    const parsetest::ExactText text("grade[i, j + 1]");
    const char* cursor = text.get();
    // An assertion rather than an expectation, because the steps below dereference the tree; the
    // argument counts are asserted before the arguments are fetched for the same reason.
    ASSERT_TRUE(LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree));

    ASSERT_EQ(tree->op, LVRUTL_OP_VAR);
    ASSERT_EQ(LVR::ExprNoArgs(tree), 1u);
    LVRUTL_EXPR* name = LVR::ExprGetArg(tree, 0);
    // The name is put together from pieces: the base, the bracket, each subscript with commas
    // between, and the closing bracket. With i = 2 and j = 3 the six pieces join to grade[2,4].
    ASSERT_EQ(name->op, LVRUTL_OP_STRCAT);
    ASSERT_EQ(LVR::ExprNoArgs(name), 6u);
    EXPECT_STREQ(LVR::ExprSimpleString(LVR::ExprGetArg(name, 0)), "grade");
    EXPECT_STREQ(LVR::ExprSimpleString(LVR::ExprGetArg(name, 1)), "[");
    EXPECT_EQ(DumpOf(LVR::ExprGetArg(name, 2)), "i");
    EXPECT_STREQ(LVR::ExprSimpleString(LVR::ExprGetArg(name, 3)), ",");
    EXPECT_EQ(DumpOf(LVR::ExprGetArg(name, 4)), "add(j,1)");
    EXPECT_STREQ(LVR::ExprSimpleString(LVR::ExprGetArg(name, 5)), "]");
    EXPECT_EQ(DumpOf(tree), "grade[i,add(j,1)]");
    // Subscripts are parsed before the name around them is complete, so i and j come first. The
    // host sees the array name with empty subscripts, where the comma still tells that there are
    // two.
    EXPECT_THAT(host.validatedVariableNames, ElementsAre("i", "j", "grade[,]"));
    LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
}

// Between brackets the characters are taken literally, so "a+b(c)" is one name and not a sum with
// a call, and a bracketed name may take subscripts of its own. After * any unary operand will do,
// such as *-n or another reference.
TEST_F(ExprParser, BracketedAndIndirectNames) {
    ExpectTrees({
        {"[total weight] * 2", "mul(var(\"total weight\"),2)"},
        {" [x]", "x"},
        {"[a+b(c)]", "var(\"a+b(c)\")"},
        {"[open to the end", "var(\"open to the end\")"},
        {"[v][1, 2]", "v[1,2]"},
        {"*n", "var(n)"},
        {"* *n", "var(var(n))"},
        {"*(a . b)", "var(strcat(a,b))"},
        {"*a[1]", "var(a[1])"},
        {"*-n", "var(negate(n))"},
    });
    // The names of all ten texts in a row. An indirect reference has no name known while parsing,
    // so it asks with an empty one after its operand's names: "* *n" contributes "n", "", "".
    EXPECT_THAT(host.validatedVariableNames,
                ElementsAre("total weight", "x", "a+b(c)", "open to the end", "v[,]", "n", "", "n",
                            "", "", "a", "b", "", "a[]", "", "n", ""));
}

// Failing here does not mean that no tree came out: "a b" yields a and leaves "b". Comparisons do
// not chain, so "a == b == c" stops before the second ==. Blanks behind the expression are skipped
// before the rest is judged, and a bracketed name cannot be called. None of these failures makes a
// report.
TEST_F(ExprParser, ValidateWantsTheWholeLine) {
    struct Case {
        std::string text;
        bool ok;
        std::string dump;
        std::string rest;
    };
    const Case cases[] = {
        {"1 + 2   ", true, "add(1,2)", ""},
        {"a b", false, "a", "b"},
        {"a == b == c", false, "eq(a,b)", "== c"},
        {"a < b < c", false, "lt(a,b)", "< c"},
        {"a[1][2]", false, "a[1]", "[2]"},
        {"[f](1)", false, "", "[f](1)"},
        {"1 2", false, "1", "2"},
        {"", false, "", ""},
        {"   ", false, "", ""},
        {")", false, "", ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        const parsetest::Validated got = Validate(host, c.text);
        EXPECT_EQ(got.ok, c.ok);
        EXPECT_EQ(got.dump, c.dump);
        EXPECT_EQ(got.rest, c.rest);
    }
    EXPECT_THAT(reports.Subjects(), IsEmpty());

    // Its address only serves as a value other than null, to show that the output is cleared even
    // when there is no text. Otherwise a caller could go on to destroy whatever its pointer held
    // before.
    LVRUTL_EXPR untouched;
    LVRUTL_EXPR* tree = &untouched;
    EXPECT_FALSE(LVR::ExprValidate(host.hooks(), host.ctx(), nullptr, &tree));
    EXPECT_EQ(tree, nullptr);
    // A null text and a null output together are simply no match, with neither of them followed.
    const char* none = nullptr;
    EXPECT_EQ(LVR::ParseConditional(host.hooks(), host.ctx(), &none, nullptr),
              LVRUTL_PARSE_NOMATCH);
}

// Every level is a parse function of its own that hosts may call for a sub-language.
TEST_F(ExprParser, EachLevelParsesItsOwnSubLanguage) {
    struct Case {
        parsetest::ParseFunction parse;
        std::string text;
        LVRUTL_PARSE_STATUS status;
        std::string dump;
        std::string rest;
    };
    // A level stops in front of an operator it does not own and leaves the blank before it unread,
    // unlike ExprValidate. Operators sharing a first character are the risky cases: ParseBitor
    // must not take half of ^^ or ||, nor ParseRelational the start of <=> or <>. On NOMATCH the
    // cursor stays at the start, so a host can try another function on the same text.
    const Case cases[] = {
        {LVR::ParseExpr, "a ? b : c", LVRUTL_PARSE_OK, "ifexpr(a,b,c)", ""},
        {LVR::ParseConditional, "", LVRUTL_PARSE_NOMATCH, "", ""},
        {LVR::ParseOr, "a || b ? c : d", LVRUTL_PARSE_OK, "or(a,b)", " ? c : d"},
        {LVR::ParseXor, "a ^^ b || c", LVRUTL_PARSE_OK, "xor(a,b)", " || c"},
        {LVR::ParseAnd, "a && b ^^ c", LVRUTL_PARSE_OK, "and(a,b)", " ^^ c"},
        {LVR::ParseBitor, "a | b || c", LVRUTL_PARSE_OK, "bitor(a,b)", " || c"},
        {LVR::ParseBitor, "a ^^ b", LVRUTL_PARSE_OK, "a", " ^^ b"},
        {LVR::ParseBitAnd, "a & b && c", LVRUTL_PARSE_OK, "bitand(a,b)", " && c"},
        {LVR::ParseEquality, "a == b & c", LVRUTL_PARSE_OK, "eq(a,b)", " & c"},
        {LVR::ParseRelational, "a <=> b", LVRUTL_PARSE_OK, "a", " <=> b"},
        {LVR::ParseRelational, "a <> b", LVRUTL_PARSE_OK, "a", " <> b"},
        {LVR::ParseRelational, "a < b == c", LVRUTL_PARSE_OK, "lt(a,b)", " == c"},
        {LVR::ParseShift, "a << b < c", LVRUTL_PARSE_OK, "shiftl(a,b)", " < c"},
        {LVR::ParseAddition, "a + b << c", LVRUTL_PARSE_OK, "add(a,b)", " << c"},
        {LVR::ParseMultiply, "a * b + c", LVRUTL_PARSE_OK, "mul(a,b)", " + c"},
        {LVR::ParseExp, "2 ** 3 * 4", LVRUTL_PARSE_OK, "pow(2,3)", " * 4"},
        {LVR::ParseUnary, "-a * b", LVRUTL_PARSE_OK, "negate(a)", " * b"},
        {LVR::ParsePrimary, "a + b", LVRUTL_PARSE_OK, "a", " + b"},
        {LVR::ParsePrimary, "-1", LVRUTL_PARSE_NOMATCH, "", "-1"},
        {LVR::ParsePrimary, "(a + b) * c", LVRUTL_PARSE_OK, "add(a,b)", " * c"},
        {LVR::ParseLValue, "x + 1", LVRUTL_PARSE_OK, "x", " + 1"},
        {LVR::ParseLValue, "f(1)", LVRUTL_PARSE_NOMATCH, "", "f(1)"},
        {LVR::ParseLValue, "1", LVRUTL_PARSE_NOMATCH, "", "1"},
        {LVR::ParseLValue, "  *x", LVRUTL_PARSE_OK, "var(x)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        const parsetest::Parsed got = ParseWith(c.parse, host, c.text);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.dump, c.dump);
        EXPECT_EQ(got.rest, c.rest);
    }
    EXPECT_THAT(reports.Subjects(), IsEmpty());
}

TEST_F(ExprParser, CaretWarningNamesTheTextAfterEachCaret) {
    host.hooks()->WarnBitXorCaret = true;
    EXPECT_EQ(Validate(host, "a ^ b ^^ c ^ d").dump, "xor(bitxor(a,b),bitxor(c,d))");
    // There are three places with a caret but two warnings, in text order, since ^^ is an operator
    // of its own.
    EXPECT_THAT(reports.Subjects(), ElementsAre(" b ^^ c ^ d", " d"));

    reports.Clear();
    host.hooks()->WarnBitXorCaret = false;
    EXPECT_EQ(Validate(host, "a ^ b").dump, "bitxor(a,b)");
    EXPECT_THAT(reports.Subjects(), IsEmpty());
}

// A name followed by ( goes to the host, then to the product functions, then to the built-ins;
// the first that accepts decides, so each can take over the names of those after it.
TEST_F(ExprParser, CallsResolveHostThenProductThenBuiltIn) {
    const ExprTestHost::ScopedProductFunctions registered;
    // The host's sqrt takes up to two arguments and the product's just one, so "sqrt(4, 5)" parses
    // only if the host's answer wins.
    host.functions["sqrt"] = {1, 2, LVRUTL_TYPE_REAL, nullptr};
    host.productFunctions["twice"] = {1, 1, LVRUTL_TYPE_REAL, nullptr};
    // Without arguments the built-in max is refused, so "max()" succeeds only because the
    // product's version comes before it.
    host.productFunctions["max"] = {0, 0, LVRUTL_TYPE_REAL, nullptr};
    host.productFunctions["sqrt"] = {1, 1, LVRUTL_TYPE_REAL, nullptr};

    struct Case {
        std::string text;
        LVRUTL_EXPR_OP op;
        std::string dump;
        int hostAsked;
        int productAsked;
    };
    const Case cases[] = {
        {"sqrt(4, 5)", LVRUTL_OP_EXTERNAL_CALL, "sqrt(4,5)", 1, 0},
        {"twice(3)", LVRUTL_OP_PRODUCT_CALL, "twice(3)", 1, 1},
        {"max()", LVRUTL_OP_PRODUCT_CALL, "max()", 1, 1},
        {"min(1, 2, 3)", LVRUTL_OP_MIN, "min(1,2,3)", 1, 1},
        {"nargs( 1 , x )", LVRUTL_OP_EXTERNAL_CALL, "nargs(1,x)", 1, 0},
        {"answer()", LVRUTL_OP_EXTERNAL_CALL, "answer()", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        // The counters would otherwise add up over the table. Each case then shows how far the
        // search went: a name the host accepts never reaches the product functions, while min is
        // turned down by both before the built-in is found.
        host.counts = ExprTestHost::HookCounts{};
        LVRUTL_EXPR* tree = nullptr;
        const parsetest::ExactText text(c.text);
        const char* cursor = text.get();
        ASSERT_TRUE(LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree));
        EXPECT_EQ(tree->op, c.op);
        EXPECT_EQ(DumpOf(tree), c.dump);
        EXPECT_EQ(host.counts.externalFunctionNameValidate, c.hostAsked);
        EXPECT_EQ(host.counts.productNameValidate, c.productAsked);
        LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
    }
}

// Covers fixed counts (sin one, pi and answer none), a range (format two to three), and functions
// open at the top: max from one argument, nargs from none. For the ranges, the counts on both
// edges are tried where they exist.
TEST_F(ExprParser, ArgumentCountsMeetTheBounds) {
    struct Case {
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {"sin()", false},
        {"sin(1)", true},
        {"sin(1, 2)", false},
        {"pi()", true},
        {"pi(1)", false},
        {"max()", false},
        {"max(1)", true},
        {"max(1, 2, 3, 4)", true},
        {"format(1, 2)", true},
        {"format(1, 2, 3)", true},
        {"format(1, 2, 3, 4)", false},
        {"answer()", true},
        {"answer(1)", false},
        {"nargs()", true},
        {"nargs(1, 2, 3)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(Validate(host, c.text).ok, c.ok);
    }
}

TEST(ExprParserWithoutHooks, OnlyBuiltInsAndNoVariables) {
    lvrutltest::ScopedReports reports;
    const parsetest::ExactText call("sqrt(4)");
    const char* cursor = call.get();
    LVRUTL_EXPR* tree = nullptr;
    // Null hooks leave no one to ask for a name: built-in functions still resolve, while the
    // variable in the second text is refused. The tree is destroyed with the same null hooks and
    // context.
    EXPECT_TRUE(LVR::ExprValidate(nullptr, nullptr, &cursor, &tree));
    EXPECT_EQ(DumpOf(tree), "sqrt(4)");
    LVR::ExprDestroy(nullptr, nullptr, tree);

    const parsetest::ExactText variable("x + 1");
    cursor = variable.get();
    EXPECT_EQ(LVR::ParseConditional(nullptr, nullptr, &cursor, &tree), LVRUTL_PARSE_ERROR);
    // The pointer still held the address of the tree destroyed above, so this also shows that a
    // failing parse overwrites its output.
    EXPECT_EQ(tree, nullptr);
    EXPECT_THAT(reports.Subjects(), ElementsAre("x", "x + 1"));
}

// With a null output the text is parsed in full, with the same hook calls and reports, and
// nothing is built, so there is nothing for the cleanup hooks either.
TEST(ExprParserWithoutTree, SameStatusCursorHookCallsAndReports) {
    // The mix covers plain success, a rest left unread, a warning, and failures in operands,
    // literals, subscripts, calls and names, since a parse without a tree could drift from the
    // building one at any of these.
    const char* const texts[] = {
        "a + b * 2.5",
        "grade[i, j + 1] . *n",
        "nargs(1, answer(), [w x])",
        "a ? b : c ? d : e",
        "a b",
        "x ^ y",
        "a && ",
        "max()",
        "1 + (2",
        "'unterminated",
        "q[1 +]",
        "f(1)",
        "rejected + 1",
        "*",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(std::string("text \"") + text + "\"");
        struct Run {
            parsetest::Parsed parsed;
            std::vector<lvrutltest::Report> reports;
            std::vector<std::string> validated;
            int functionsAsked;
        };
        // Each run gets a host and a report collector of its own, so names and counts start from
        // zero and can be compared directly. The results are copied out before both go away.
        const auto run = [text](bool build) {
            ExprTestHost host;
            // A list instead of accepting everything, so that "rejected" is refused. The empty
            // entry admits indirect references such as *n, and "grade[,]" is the form in which a
            // name with two subscripts is asked for.
            host.extraVariableNames = {"a", "b", "c", "d", "e",        "i", "j",
                                       "n", "q", "x", "y", "grade[,]", "",  "w x"};
            // Makes "x ^ y" produce a report, so that warnings on a successful parse are compared
            // too.
            host.hooks()->WarnBitXorCaret = true;
            lvrutltest::ScopedReports reports;
            const parsetest::Parsed parsed = ParseWith(LVR::ParseConditional, host, text, build);
            if (!build) {
                EXPECT_THAT(host.cleanups, IsEmpty());
            }
            return Run{parsed, reports.reports(), host.validatedVariableNames,
                       host.counts.externalFunctionNameValidate};
        };
        const Run built = run(true);
        const Run unbuilt = run(false);
        EXPECT_EQ(unbuilt.parsed.status, built.parsed.status);
        EXPECT_EQ(unbuilt.parsed.rest, built.parsed.rest);
        EXPECT_EQ(unbuilt.parsed.dump, "");
        EXPECT_EQ(unbuilt.validated, built.validated);
        EXPECT_EQ(unbuilt.functionsAsked, built.functionsAsked);
        // The loop indexes both lists by the length of one, so unequal lengths have to end the
        // test here.
        ASSERT_EQ(unbuilt.reports.size(), built.reports.size());
        for (std::size_t i = 0; i < built.reports.size(); ++i) {
            EXPECT_EQ(unbuilt.reports[i].severity, built.reports[i].severity);
            EXPECT_EQ(unbuilt.reports[i].subject(), built.reports[i].subject());
        }
    }
}

}  // namespace
