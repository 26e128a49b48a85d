/*
 * Builds expression trees node by node, without the parser, and compares the text the dump
 * produces for them with the exact bytes expected. Small local builders make strings, variables,
 * internal nodes and calls, including malformed nodes with null children or codes that have no
 * name. Most tests hand a table of trees and texts to one helper, which dumps each tree, compares
 * and then destroys it. The last tests cover appending to existing text and a tree a million
 * levels deep.
 */
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "ExprParseTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

namespace {

using LVR = LVRUTLExpression;
using parsetest::DumpOf;
using parsetest::Real;

// Passes the length explicitly, so zero bytes inside the text survive; the three-byte case 00 01
// 1F below depends on that.
LVRUTL_EXPR* Str(const std::string& bytes) {
    return LVR::ExprString(ZURUnicodeString(bytes.data(), bytes.size()));
}

// The name is a child string node, not a field of the variable, so tests can put another
// expression in its place by calling ExprVar directly.
LVRUTL_EXPR* Var(const std::string& name) {
    return LVR::ExprVar(Str(name));
}

// Takes a plain int so that codes without an enumerator, such as 82 and 110, can be built. Null
// children are added like others and keep their place, which the dump shows as an empty slot: two
// nulls under max give max(,).
LVRUTL_EXPR* Node(int code, std::initializer_list<LVRUTL_EXPR*> children) {
    LVRUTL_EXPR* node = LVR::ExprInternalFunction(static_cast<LVRUTL_EXPR_OP>(code));
    for (LVRUTL_EXPR* child : children)
        LVR::ExprFunctionAddArg(node, child);
    return node;
}

// Makes a call node that carries its name as text. Without an explicit op it is an external call.
LVRUTL_EXPR* Call(const char* name, std::initializer_list<LVRUTL_EXPR*> args,
                  LVRUTL_EXPR_OP op = LVRUTL_OP_EXTERNAL_CALL) {
    ZURUnicodeString text(name);
    LVRUTL_EXPR* node = LVR::ExprExternalFunction(&text);
    // Only the code changes here; the name set by ExprExternalFunction stays, which is how one
    // builder serves external and product calls alike.
    node->op = op;
    for (LVRUTL_EXPR* arg : args)
        LVR::ExprFunctionAddArg(node, arg);
    return node;
}

// One row of a dump table. The tree belongs to the row until ExpectDumps destroys it, so a tree
// must not appear in two rows.
struct DumpCase {
    LVRUTL_EXPR* tree;
    std::string dump;
};

// Takes over the trees in the list. They are all built before the loop starts, and a mismatch is a
// non-fatal failure, so the remaining rows are still checked and destroyed.
void ExpectDumps(std::initializer_list<DumpCase> cases) {
    for (const DumpCase& c : cases) {
        SCOPED_TRACE("expected " + c.dump);
        EXPECT_EQ(DumpOf(c.tree), c.dump);
        // No host took part in building these trees, so the hooks and the context are null.
        LVR::ExprDestroy(nullptr, nullptr, c.tree);
    }
}

TEST(ExprDump, Literals) {
    // Short reals are right-aligned with leading blanks, as 2.5 and 3 show, while integers get no
    // padding. 0.1 + 0.2 needs 17 significant digits and 1/3 needs 16, and both are then wider
    // than the padding. Negative zero keeps its sign.
    ExpectDumps({
        {LVR::ExprNumber(2.5), "             2.5"},
        {LVR::ExprNumber(3.0), "               3"},
        {LVR::ExprNumber(-1e-7), Real("-1e-07")},
        {LVR::ExprNumber(0.1), Real("0.1")},
        {LVR::ExprNumber(1e300), Real("1e+300")},
        // A real that six digits do not carry gets as many more as it needs, and no more.
        {LVR::ExprNumber(31.1034768), Real("31.1034768")},
        {LVR::ExprNumber(123456789.0), Real("123456789")},
        {LVR::ExprNumber(1234567.0), Real("1234567")},
        {LVR::ExprNumber(0.1 + 0.2), "0.30000000000000004"},
        {LVR::ExprNumber(1.0 / 3.0), "0.3333333333333333"},
        {LVR::ExprNumber(std::nextafter(0.5, 1.0)), "0.5000000000000001"},
        {LVR::ExprNumber(std::numeric_limits<double>::max()), "1.7976931348623157e+308"},
        {LVR::ExprNumber(std::numeric_limits<double>::denorm_min()), Real("4.94066e-324")},
        {LVR::ExprNumber(-0.0), Real("-0")},
        // No literal reads as these; they keep the six-digit form.
        {LVR::ExprNumber(std::numeric_limits<double>::infinity()), Real("inf")},
        {LVR::ExprInteger(0), "0"},
        {LVR::ExprInteger(-7), "-7"},
        {LVR::ExprInteger(INT_MIN), "-2147483648"},
        {LVR::ExprInteger(INT_MAX), "2147483647"},
    });
}

TEST(ExprDump, StringEscapes) {
    // Control bytes with a letter escape use it, \e for 1B included; the others shown, 7F among
    // them, become \x and two lowercase hex digits. A quote is escaped but a backslash stays
    // single. Bytes from 80 up pass through unchanged, whether or not they form valid UTF-8.
    ExpectDumps({
        {Str("a\""), "\"a\\\"\""},
        {Str("it's"), "\"it's\""},
        {Str("back\\slash"), "\"back\\slash\""},
        {Str("\a\b\x1B\f\n\r\t\v"), "\"\\a\\b\\e\\f\\n\\r\\t\\v\""},
        {Str(std::string("\x00\x01\x1F", 3)), "\"\\x00\\x01\\x1f\""},
        {Str("\x7F"), "\"\\x7f\""},
        {Str(" ~"), "\" ~\""},
        {Str("caf\xC3\xA9 \x80\xFF"), "\"caf\xC3\xA9 \x80\xFF\""},
        {Str(""), "\"\""},
    });
}

TEST(ExprDump, OperatorsTakeTheirFirstTableName) {
    // Operators are written as function calls, even those with infix forms. A comma separates
    // slots rather than present children, so a null second operand still leaves its comma:
    // add(1,).
    ExpectDumps({
        {LVR::ExprBinary(LVRUTL_OP_ADD, Var("a"),
                         LVR::ExprBinary(LVRUTL_OP_MUL, Var("b"), LVR::ExprNumber(2.5))),
         "add(a,mul(b,             2.5))"},
        {LVR::ExpreIIF(Var("c"), Var("x"), Var("y")), "ifexpr(c,x,y)"},
        {LVR::ExprUnary(LVRUTL_OP_REAL, Var("x")), "real(x)"},
        {LVR::ExprUnary(LVRUTL_OP_NEGATE, Var("x")), "negate(x)"},
        {LVR::ExprBinary(LVRUTL_OP_STRLT, Var("a"), Var("b")), "strlt(a,b)"},
        {LVR::ExprBinary(LVRUTL_OP_STRCMP_NC, Var("a"), Var("b")), "strcmp_nc(a,b)"},
        {Node(LVRUTL_OP_INTEGER, {LVR::ExprNumber(2.5)}), "integer(             2.5)"},
        {Node(LVRUTL_OP_DTOG, {LVR::ExprInteger(1)}), "dtog(1)"},
        {LVR::ExprBinary(LVRUTL_OP_ADD, LVR::ExprInteger(1), nullptr), "add(1,)"},
        {Node(LVRUTL_OP_MAX, {nullptr, nullptr}), "max(,)"},
    });
}

TEST(ExprDump, CallsAndNodesWithoutChildren) {
    // A code without a dump name is written as four question marks and its decimal value, followed
    // by its children as usual. A variable node with no child and one with a null child both give
    // var().
    ExpectDumps({
        {Call("f", {LVR::ExprInteger(1), LVR::ExprInteger(2)}), "f(1,2)"},
        {Call("Mixed_Case", {}), "Mixed_Case()"},
        {Call("twice", {LVR::ExprInteger(3)}, LVRUTL_OP_PRODUCT_CALL), "twice(3)"},
        {Call("now", {}, LVRUTL_OP_PRODUCT_CALL), "now()"},
        {Node(LVRUTL_OP_PI, {}), "pi()"},
        {Node(LVRUTL_OP_FRANDOM, {}), "frandom()"},
        {Node(LVRUTL_OP_VAR, {}), "var()"},
        {Node(LVRUTL_OP_VAR, {nullptr}), "var()"},
        {new LVRUTL_EXPR(), "????0()"},
        {Node(LVRUTL_OP_IDENTITY, {Var("x")}), "????2(x)"},
        {Node(82, {LVR::ExprInteger(1), LVR::ExprInteger(2)}), "????82(1,2)"},
        {Node(110, {}), "????110()"},
    });
}

TEST(ExprDump, VariablesByTheirNameForm) {
    // A literal name that reads as an identifier is written bare; letters outside ASCII count,
    // even in first place. Other literal names are quoted inside var(). A name that is itself an
    // expression is dumped as that expression, so a variable named by variable n gives var(n), not
    // n.
    ExpectDumps({
        {Var("x"), "x"},
        {Var("_x9"), "_x9"},
        {Var("caf\xC3\xA9"), "caf\xC3\xA9"},
        {Var("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9"},
        {Var("total weight"), "var(\"total weight\")"},
        {Var(""), "var(\"\")"},
        // A bare name must read back as the same identifier, so its first character counts too.
        {Var("9lives"), "var(\"9lives\")"},
        {Var("-x"), "var(\"-x\")"},
        {LVR::ExprVar(Var("n")), "var(n)"},
        {LVR::ExprVar(Node(LVRUTL_OP_STRCAT, {Var("p"), Str("_x")})), "var(strcat(p,\"_x\"))"},
    });
}

TEST(ExprDump, SubscriptedNamesOnlyInTheParsersShape) {
    // Wraps the parts in a strcat under a variable. The bracket form needs a literal identifier,
    // "[", subscripts with "," between them, and "]". Each row after the first three breaks one of
    // these conditions and falls back to var(strcat(...)). A null subscript still fills its slot
    // and gives g[], whereas leaving the slot out does not qualify.
    const auto subscripted = [](std::initializer_list<LVRUTL_EXPR*> parts) {
        return LVR::ExprVar(Node(LVRUTL_OP_STRCAT, parts));
    };
    ExpectDumps({
        {subscripted({Str("grade"), Str("["), Var("i"), Str(","), Var("j"), Str("]")}),
         "grade[i,j]"},
        {subscripted({Str("g"), Str("["), LVR::ExprInteger(1), Str("]")}), "g[1]"},
        {subscripted({Str("g"), Str("["), nullptr, Str("]")}), "g[]"},
        {subscripted({Str("g"), Str("["), Str("]")}), "var(strcat(\"g\",\"[\",\"]\"))"},
        {subscripted({Str("g"), Str("("), LVR::ExprInteger(1), Str("]")}),
         "var(strcat(\"g\",\"(\",1,\"]\"))"},
        {subscripted({Str("g"), Str("["), LVR::ExprInteger(1), Str(")")}),
         "var(strcat(\"g\",\"[\",1,\")\"))"},
        {subscripted(
             {Str("g"), Str("["), LVR::ExprInteger(1), Str(";"), LVR::ExprInteger(2), Str("]")}),
         "var(strcat(\"g\",\"[\",1,\";\",2,\"]\"))"},
        {subscripted({Str("two words"), Str("["), LVR::ExprInteger(1), Str("]")}),
         "var(strcat(\"two words\",\"[\",1,\"]\"))"},
        {subscripted({Var("g"), Str("["), LVR::ExprInteger(1), Str("]")}),
         "var(strcat(g,\"[\",1,\"]\"))"},
    });
}

TEST(ExprDump, NullAndAppend) {
    EXPECT_EQ(DumpOf(nullptr), "");
    ZURUnicodeString text("x = ");
    // A null tree appends nothing, and the text already there must survive.
    LVR::ExprDumpAppend(text, nullptr);
    EXPECT_EQ(text, "x = ");
    LVRUTL_EXPR* tree = LVR::ExprBinary(LVRUTL_OP_ADD, Var("a"), LVR::ExprInteger(1));
    LVR::ExprDumpAppend(text, tree);
    EXPECT_EQ(text, "x = add(a,1)");
    LVR::ExprDestroy(nullptr, nullptr, tree);
}

// The dump walks without recursion, so a tree far deeper than the parser would build dumps on a
// thread with a small stack.
TEST(ExprDump, DeepTreesOnASmallStack) {
    constexpr int kLevels = 1000000;
    LVRUTL_EXPR* tree = LVR::ExprInteger(1);
    // Grows the tree from the leaf outwards in a loop, so building it needs no deep stack either.
    for (int i = 0; i < kLevels; ++i)
        tree = LVR::ExprUnary(LVRUTL_OP_NEGATE, tree);
    std::string dump;
    parsetest::RunOnStack(parsetest::kSmallStack, [&] {
        dump = DumpOf(tree);
        // Destroying happens on the small stack too, so it must not recurse once per level any
        // more than the dump does.
        LVR::ExprDestroy(nullptr, nullptr, tree);
    });
    EXPECT_EQ(dump, parsetest::Repeat("negate(", kLevels) + "1" + std::string(kLevels, ')'));
}

}  // namespace
