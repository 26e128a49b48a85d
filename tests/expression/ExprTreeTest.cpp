/*
 * Builds expression trees by hand with the library's builder functions and checks their shape,
 * their copy rules and the way they are released. Builders take over the child nodes they are
 * given, so a test destroys only the root and the whole tree goes with it. The plain tests destroy
 * without hooks, while the fixture passes those of an ExprTestHost and compares the cleanup calls
 * it recorded, in order. Nothing is parsed here, and hooks other than cleanups are called directly
 * where a test needs them.
 */
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "ExprTestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using LVR = LVRUTLExpression;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Gives the variable a string literal as its name child, the form for which destruction calls the
// variable cleanup hook.
LVRUTL_EXPR* Var(const char* name) {
    return LVR::ExprVar(LVR::ExprStringCStr(name));
}

// The text is a local that dies on return, which works because the node keeps a copy of the name.
LVRUTL_EXPR* Call(const char* name) {
    ZURUnicodeString text(name);
    return LVR::ExprExternalFunction(&text);
}

TEST(ExprTree, LiteralBuildersStoreTheirValue) {
    LVRUTL_EXPR* number = LVR::ExprNumber(2.5);
    LVRUTL_EXPR* integer = LVR::ExprInteger(-7);
    LVRUTL_EXPR* text = LVR::ExprString(ZURUnicodeString("caf\xC3\xA9"));
    // A null text still gives a node, holding an empty string.
    LVRUTL_EXPR* fromNull = LVR::ExprStringCStr(nullptr);

    EXPECT_EQ(number->op, LVRUTL_OP_NUMBER_LITERAL);
    EXPECT_EQ(number->value.real, 2.5);
    EXPECT_EQ(integer->op, LVRUTL_OP_INTEGER_LITERAL);
    EXPECT_EQ(integer->value.integer, -7);
    EXPECT_EQ(text->op, LVRUTL_OP_STRING_LITERAL);
    EXPECT_STREQ(LVR::ExprSimpleString(text), "caf\xC3\xA9");
    EXPECT_STREQ(LVR::ExprSimpleString(fromNull), "");
    for (LVRUTL_EXPR* node : {number, integer, text, fromNull}) {
        EXPECT_EQ(node->data, nullptr);
        EXPECT_EQ(LVR::ExprNoArgs(node), 0u);
        LVR::ExprDestroy(nullptr, nullptr, node);
    }
}

// Grows one tree upwards: the conditional becomes the child of the negation, and that the left
// child of the sum. Destroying the sum at the end therefore releases all six nodes, and only the
// separate variable needs a call of its own.
TEST(ExprTree, OperatorBuildersTakeTheirChildrenInOrder) {
    LVRUTL_EXPR* a = LVR::ExprInteger(1);
    LVRUTL_EXPR* b = LVR::ExprInteger(2);
    LVRUTL_EXPR* c = LVR::ExprInteger(3);
    LVRUTL_EXPR* cond = LVR::ExpreIIF(a, b, c);
    EXPECT_EQ(cond->op, LVRUTL_OP_IFEXPR);
    ASSERT_EQ(LVR::ExprNoArgs(cond), 3u);
    EXPECT_EQ(LVR::ExprGetArg(cond, 0), a);
    EXPECT_EQ(LVR::ExprGetArg(cond, 1), b);
    EXPECT_EQ(LVR::ExprGetArg(cond, 2), c);

    LVRUTL_EXPR* negate = LVR::ExprUnary(LVRUTL_OP_NEGATE, cond);
    LVRUTL_EXPR* sum = LVR::ExprBinary(LVRUTL_OP_ADD, negate, nullptr);
    EXPECT_EQ(negate->op, LVRUTL_OP_NEGATE);
    EXPECT_EQ(sum->op, LVRUTL_OP_ADD);
    ASSERT_EQ(LVR::ExprNoArgs(sum), 2u);
    EXPECT_EQ(LVR::ExprGetArg(sum, 0), negate);
    // A null operand keeps its place, so the sum still counts two arguments.
    EXPECT_EQ(LVR::ExprGetArg(sum, 1), nullptr);

    LVRUTL_EXPR* name = LVR::ExprStringCStr("x");
    LVRUTL_EXPR* var = LVR::ExprVar(name);
    EXPECT_EQ(var->op, LVRUTL_OP_VAR);
    ASSERT_EQ(LVR::ExprNoArgs(var), 1u);
    EXPECT_EQ(LVR::ExprGetArg(var, 0), name);

    LVR::ExprDestroy(nullptr, nullptr, sum);
    LVR::ExprDestroy(nullptr, nullptr, var);
}

TEST(ExprTree, FunctionNodesCollectArgumentsOneByOne) {
    LVRUTL_EXPR* fn = LVR::ExprInternalFunction(LVRUTL_OP_MAX);
    EXPECT_EQ(fn->op, LVRUTL_OP_MAX);
    EXPECT_EQ(LVR::ExprNoArgs(fn), 0u);

    LVRUTL_EXPR* first = LVR::ExprInteger(1);
    LVRUTL_EXPR* third = LVR::ExprInteger(3);
    LVR::ExprFunctionAddArg(fn, first);
    LVR::ExprFunctionAddArg(fn, nullptr);
    LVR::ExprFunctionAddArg(fn, third);
    ASSERT_EQ(LVR::ExprNoArgs(fn), 3u);
    EXPECT_EQ(LVR::ExprGetArg(fn, 0), first);
    EXPECT_EQ(LVR::ExprGetArg(fn, 1), nullptr);
    EXPECT_EQ(LVR::ExprGetArg(fn, 2), third);
    // The external accessors read the argument list of a built-in function node just as well.
    EXPECT_EQ(LVR::ExprExternalFunctionNoArgs(fn), 3u);
    EXPECT_EQ(LVR::ExprExternalFunctionGetArg(fn, 2), third);

    // A null function takes nothing over; the argument stays the caller's.
    LVRUTL_EXPR* orphan = LVR::ExprInteger(4);
    LVR::ExprFunctionAddArg(nullptr, orphan);
    LVR::ExprDestroy(nullptr, nullptr, orphan);
    LVR::ExprDestroy(nullptr, nullptr, fn);
}

TEST(ExprTree, ExternalFunctionKeepsItsOwnCopyOfTheName) {
    EXPECT_EQ(LVR::ExprExternalFunction(nullptr), nullptr);

    ZURUnicodeString name("Area");
    LVRUTL_EXPR* call = LVR::ExprExternalFunction(&name);
    // Had the node kept a pointer to the caller's string, the name read below would be "changed".
    name = "changed";
    EXPECT_EQ(call->op, LVRUTL_OP_EXTERNAL_CALL);
    EXPECT_EQ(call->data, nullptr);
    EXPECT_STREQ(LVR::ExprExternalFunctionName(call), "Area");
    LVR::ExprDestroy(nullptr, nullptr, call);
}

TEST(ExprTree, AccessorsAcceptNullAndOutOfRange) {
    EXPECT_EQ(LVR::ExprNoArgs(nullptr), 0u);
    EXPECT_EQ(LVR::ExprGetArg(nullptr, 5), nullptr);
    EXPECT_EQ(LVR::ExprExternalFunctionNoArgs(nullptr), 0u);
    EXPECT_EQ(LVR::ExprExternalFunctionGetArg(nullptr, 0), nullptr);
    EXPECT_EQ(LVR::ExprExternalFunctionName(nullptr), nullptr);
    EXPECT_EQ(LVR::ExprSimpleString(nullptr), nullptr);

    LVRUTL_EXPR* node = LVR::ExprUnary(LVRUTL_OP_NOT, LVR::ExprInteger(0));
    // The node has one child at index 0, so index 1 is the first position out of range.
    EXPECT_EQ(LVR::ExprGetArg(node, 1), nullptr);
    EXPECT_EQ(LVR::ExprSimpleString(node), nullptr);
    // The child is an integer literal; only string literals have a simple string.
    EXPECT_EQ(LVR::ExprSimpleString(LVR::ExprGetArg(node, 0)), nullptr);
    LVR::ExprDestroy(nullptr, nullptr, node);
}

TEST(ExprTree, DefaultNodeIsEmpty) {
    const LVRUTL_EXPR node;
    EXPECT_EQ(node.op, LVRUTL_OP_EXTERNAL_CALL);
    EXPECT_TRUE(node.args.empty());
    EXPECT_EQ(node.data, nullptr);
    EXPECT_EQ(node.value.word, 0u);
}

TEST(ExprTree, CopyConstructionDropsChildrenAndData) {
    LVRUTL_EXPR* call = Call("f");
    LVR::ExprFunctionAddArg(call, LVR::ExprInteger(1));
    // A local stands in for host data. The pointer is taken off the node again before the
    // destruction, as the node does not own it.
    int word = 0;
    call->data = &word;

    const LVRUTL_EXPR copy(*call);
    EXPECT_EQ(copy.op, LVRUTL_OP_EXTERNAL_CALL);
    EXPECT_TRUE(copy.args.empty());
    EXPECT_EQ(copy.data, nullptr);
    EXPECT_EQ(copy.value.name, call->value.name);

    call->data = nullptr;
    LVR::ExprDestroy(nullptr, nullptr, call);
}

// Each copy of a string literal owns its own string, so that every string is released once (the
// address sanitizer reports a double release or a leak).
TEST(ExprTree, StringLiteralCopiesOwnTheirString) {
    LVRUTL_EXPR* source = LVR::ExprStringCStr("text");
    {
        // The copy dies at the end of this block while the source lives on. With a shared string,
        // the check of the source after the blocks would read released memory.
        const LVRUTL_EXPR copy(*source);
        EXPECT_EQ(copy.op, LVRUTL_OP_STRING_LITERAL);
        ASSERT_NE(copy.value.string, nullptr);
        EXPECT_NE(copy.value.string, source->value.string);
        EXPECT_EQ(*copy.value.string, "text");
    }
    {
        LVRUTL_EXPR assigned;
        assigned = *source;
        EXPECT_NE(assigned.value.string, source->value.string);
        EXPECT_STREQ(LVR::ExprSimpleString(&assigned), "text");

        // Assigning over a string literal releases its old string.
        LVRUTL_EXPR* other = LVR::ExprStringCStr("other");
        assigned = *other;
        EXPECT_STREQ(LVR::ExprSimpleString(&assigned), "other");
        const LVRUTL_EXPR& same = assigned;
        // Assigns the node to itself through a reference. An assignment that released the old
        // string before copying would lose the text here.
        assigned = same;
        EXPECT_STREQ(LVR::ExprSimpleString(&assigned), "other");
        LVR::ExprDestroy(nullptr, nullptr, other);
    }
    EXPECT_STREQ(LVR::ExprSimpleString(source), "text");
    LVR::ExprDestroy(nullptr, nullptr, source);
}

// Unlike copy construction, assignment takes over the child pointers and the data word as they
// are. Both nodes then name the same two children, so only one of them may be handed to
// ExprDestroy.
TEST(ExprTree, CopyAssignmentSharesChildrenAndData) {
    LVRUTL_EXPR* sum = LVR::ExprBinary(LVRUTL_OP_ADD, LVR::ExprInteger(1), LVR::ExprInteger(2));
    int word = 0;
    sum->data = &word;

    LVRUTL_EXPR shallow;
    shallow = *sum;
    EXPECT_EQ(shallow.op, LVRUTL_OP_ADD);
    // Compares pointers, so equality means the very same child nodes and not equal copies.
    EXPECT_EQ(shallow.args, sum->args);
    EXPECT_EQ(shallow.data, &word);

    sum->data = nullptr;
    LVR::ExprDestroy(nullptr, nullptr, sum);
}

// Every test gets a fresh host, so counts and recorded cleanups start empty. Trees are destroyed
// inside the test body, while the host that the hooks use is still alive.
class ExprDestroyTest : public ::testing::Test {
protected:
    void Destroy(LVRUTL_EXPR* node) { LVR::ExprDestroy(host.hooks(), host.ctx(), node); }

    ExprTestHost host;
};

TEST_F(ExprDestroyTest, NullNodeAndNullChildrenAreIgnored) {
    Destroy(nullptr);
    Destroy(LVR::ExprBinary(LVRUTL_OP_ADD, LVR::ExprInteger(1), nullptr));
    EXPECT_THAT(host.cleanups, IsEmpty());
}

TEST_F(ExprDestroyTest, ExternalCallGetsOneCleanupAndLosesItsName) {
    Destroy(Call("answer"));
    EXPECT_EQ(host.counts.externalFunctionCleanup, 1);
    // The entry contains the name, so the hook must run before the node gives its name up.
    EXPECT_THAT(host.cleanups, ElementsAre("ext answer()"));
}

TEST_F(ExprDestroyTest, OnlyLiteralNamedVariablesGetACleanup) {
    Destroy(Var("x"));
    EXPECT_THAT(host.cleanups, ElementsAre("var x"));

    // A computed name: no variable cleanup, but the name's subtree goes, hooks included.
    LVRUTL_EXPR* name = LVR::ExprBinary(LVRUTL_OP_STRCAT, LVR::ExprStringCStr("grade"), Call("f"));
    // The name is a concatenation, not a literal, so the variable count stays at 1. The call to f
    // inside it still gets its cleanup, although the host defines no such function: cleanup does
    // not look names up.
    Destroy(LVR::ExprVar(name));
    EXPECT_EQ(host.counts.variableCleanup, 1);
    EXPECT_THAT(host.cleanups, ElementsAre("var x", "ext f()"));

    // A variable without its name child, or with a null one.
    Destroy(LVR::ExprInternalFunction(LVRUTL_OP_VAR));
    Destroy(LVR::ExprVar(nullptr));
    EXPECT_EQ(host.counts.variableCleanup, 1);
}

// A parent's cleanup comes first and sees its arguments intact; then the children go, first to
// last, each subtree before the next.
TEST_F(ExprDestroyTest, HooksRunParentFirstThenChildrenInOrder) {
    // Builds nargs(answer(), x, null, nargs(y)) + z from the inside out.
    LVRUTL_EXPR* inner = Call("nargs");
    LVR::ExprFunctionAddArg(inner, Var("y"));
    LVRUTL_EXPR* outer = Call("nargs");
    LVR::ExprFunctionAddArg(outer, Call("answer"));
    LVR::ExprFunctionAddArg(outer, Var("x"));
    LVR::ExprFunctionAddArg(outer, nullptr);
    LVR::ExprFunctionAddArg(outer, inner);
    LVRUTL_EXPR* root = LVR::ExprBinary(LVRUTL_OP_ADD, outer, Var("z"));

    Destroy(root);
    // In the recorded codes 0 is an external call, 90 a variable and "-" the null argument. The
    // addition and the literal names leave no entry, so six remain: three calls and three
    // variables.
    EXPECT_THAT(host.cleanups, ElementsAre("ext nargs(0,90,-,0)", "ext answer()", "var x",
                                           "ext nargs(90)", "var y", "var z"));
    EXPECT_EQ(host.counts.externalFunctionCleanup, 3);
    EXPECT_EQ(host.counts.variableCleanup, 3);
}

// What the host cached in the data words while the tree was used is its to release at the end.
TEST_F(ExprDestroyTest, CleanupHooksReleaseTheDataWords) {
    host.variables["x"] = 1;
    LVRUTL_EXPR* call = Call("answer");
    LVRUTL_EXPR* var = Var("x");
    // Calls the Type hooks directly to attach a data word to each node without an evaluation. The
    // words sit on the nodes, so they stay in place when both are joined under an addition
    // afterwards.
    EXPECT_EQ(host.hooks()->ExternalFunctionType(host.ctx(), call, &call->data), LVRUTL_TYPE_INT);
    EXPECT_EQ(host.hooks()->VariableType(host.ctx(), "x", &var->data), LVRUTL_TYPE_INT);
    ASSERT_EQ(host.liveDataWords, 2);

    Destroy(LVR::ExprBinary(LVRUTL_OP_ADD, call, var));
    // Each of the two cleanup hooks released one word, taking the count from 2 to 0.
    EXPECT_EQ(host.liveDataWords, 0);
}

TEST_F(ExprDestroyTest, WithoutHooksNothingIsCalled) {
    LVRUTL_EXPR* call = Call("answer");
    LVR::ExprFunctionAddArg(call, Var("x"));
    LVR::ExprDestroy(nullptr, host.ctx(), call);

    // A record that sets no cleanup hooks must behave like no record at all: the nodes are
    // released and the context goes unused.
    LVRUTL_EXPR_HOOKS noCleanups;
    LVR::ExprDestroy(&noCleanups, host.ctx(), LVR::ExprBinary(LVRUTL_OP_ADD, Call("f"), Var("y")));
    EXPECT_THAT(host.cleanups, IsEmpty());
}

// Children a host hung under a literal are still released.
TEST_F(ExprDestroyTest, ChildrenOfLiteralsAreReleased) {
    LVRUTL_EXPR* literal = LVR::ExprStringCStr("s");
    // The argument function accepts any node, so a literal can get children, and destruction has
    // to walk them whatever the operator is.
    LVR::ExprFunctionAddArg(literal, Var("x"));
    Destroy(literal);
    EXPECT_THAT(host.cleanups, ElementsAre("var x"));
}

TEST_F(ExprDestroyTest, ProductCallsUseTheRegisteredCleanup) {
    ZURUnicodeString name("p");
    auto productCall = [&name] {
        LVRUTL_EXPR* node = LVR::ExprExternalFunction(&name);
        // Turns an external call node into a product call by changing its operator; name and
        // arguments stay as they were.
        node->op = LVRUTL_OP_PRODUCT_CALL;
        LVR::ExprFunctionAddArg(node, Var("x"));
        return node;
    };

    // With nothing registered the product call itself gets no cleanup, yet its argument is still
    // visited.
    Destroy(productCall());
    EXPECT_THAT(host.cleanups, ElementsAre("var x"));

    // Declared after the first destruction on purpose of the comparison, and removed when the test
    // body ends, before the fixture's host goes away.
    const ExprTestHost::ScopedProductFunctions registered;
    Destroy(productCall());
    EXPECT_EQ(host.counts.productCleanup, 1);
    // The list keeps growing across both destructions, so the first "var x" is from the
    // unregistered call and the other two entries are from the registered one.
    EXPECT_THAT(host.cleanups, ElementsAre("var x", "product p(90)", "var x"));
}

// a+b+c+... as the parser builds it: each addition is the left child of the next, so the tree is
// as deep as it has terms. Its release must neither recurse nor lose the hook order.
TEST_F(ExprDestroyTest, ReleasesAVeryDeepChainInOrder) {
    constexpr int kTerms = 200000;
    LVRUTL_EXPR* chain = Var("t0");
    for (int i = 1; i < kTerms; ++i) {
        // Three terms would give (t0 + t1) + t2, and 200000 terms nest 199999 additions. A release
        // with one stack frame per level could run out of stack. The temporary name lives until
        // the end of this statement, long enough for Var to build its node.
        chain = LVR::ExprBinary(LVRUTL_OP_ADD, chain, Var(("t" + std::to_string(i)).c_str()));
    }

    Destroy(chain);
    // Stops the test on a wrong size, because the loop below indexes the list up to kTerms.
    ASSERT_EQ(host.cleanups.size(), static_cast<std::size_t>(kTerms));
    for (int i = 0; i < kTerms; ++i) {
        if (host.cleanups[static_cast<std::size_t>(i)] != "var t" + std::to_string(i)) {
            // Ends the test at the first mismatch, so one early slip does not print thousands of
            // messages.
            FAIL() << "cleanup " << i << " was " << host.cleanups[static_cast<std::size_t>(i)];
        }
    }
}

}  // namespace
