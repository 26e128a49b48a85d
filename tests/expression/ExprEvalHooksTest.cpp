/*
 * Checks how the evaluator uses the host's hooks for variables, external functions and product
 * functions, when asked for a value, a real or just a type. The tests build trees by hand,
 * evaluate them against a test host and compare the results with the hook counts and the reports
 * raised. Values made on the way join one chain, which the fixture releases at the end. Trees may
 * hold data words that belong to the host, so a tree has to go before the host does, and tests
 * that count those words close the tree's scope first.
 */
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "ExprEvalTestSupport.h"
#include "ExprTestHost.h"
#include "support/ScopedReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using LVR = LVRUTLExpression;
using exprtest::Evaluate;
using exprtest::Ext;
using exprtest::Node;
using exprtest::Num;
using exprtest::Product;
using exprtest::Text;
using exprtest::Tree;
using exprtest::Var;
using exprtest::VarOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Makes the expected text a std::string, so that ExprTestValue is not handed a bare char pointer.
std::string S(const char* text) {
    return text;
}

class ExprEvalHooks : public ::testing::Test {
protected:
    // The variables cover an int, a real and a text that reads as a number. The function "broken"
    // declares a real type but yields no value, which tells apart asking for its type and
    // evaluating it.
    ExprEvalHooks() {
        host.variables["x"] = 2;
        host.variables["y"] = 3.5;
        host.variables["grade"] = 5;
        host.variables["twelve"] = std::string("12");
        host.functions["broken"] = {0, 0, LVRUTL_TYPE_REAL,
                                    [](ExprTestHost&, LVRUTL_EXPR*) { return std::nullopt; }};
    }
    // Runs before the members are destroyed, so the chain is released while the host still exists.
    ~ExprEvalHooks() override { LVR::ExprCleanup(&chain); }

    // Asks for the type alone, which goes to the type hooks and leaves the value hooks uncalled.
    LVRUTL_EXPR_TYPE TypeOf(LVRUTL_EXPR* tree) {
        return LVR::ExprEvalType(host.hooks(), host.ctx(), tree, &chain);
    }

    ExprTestHost host;
    LVRUTLExprValue* chain = nullptr;
    // Reports add up over a test and reading them does not clear them, so an unchanged list after
    // a further call shows that the call reported nothing.
    lvrutltest::ScopedReports reports;
};

// Joins "gr" and "ade" into the name "grade", whose value is 5. The caller takes over the tree.
LVRUTL_EXPR* ComputedGrade() {
    return VarOf(Node(LVRUTL_OP_STRCAT, {Text("gr"), Text("ade")}));
}

// A literal name gives the host the node's data word to cache in; the host releases it when
// the tree goes.
TEST_F(ExprEvalHooks, VariableWithLiteralName) {
    {
        // The inner scope destroys the tree before the count of live data words is checked.
        Tree tree(host, Var("y"));
        const exprtest::Evaluated got = Evaluate(host, tree.get(), &chain);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.type, LVRUTL_TYPE_REAL);
        EXPECT_EQ(got.value, ExprTestValue(3.5));
        EXPECT_NE(tree.get()->data, nullptr);
        EXPECT_EQ(TypeOf(tree.get()), LVRUTL_TYPE_REAL);
        // One call of each hook: asking for the type did not evaluate the variable again.
        EXPECT_EQ(host.counts.variableEval, 1);
        EXPECT_EQ(host.counts.variableType, 1);
    }
    EXPECT_EQ(host.liveDataWords, 0);
}

// A computed name reaches the host as text, with no data word, and only in value mode.
TEST_F(ExprEvalHooks, VariableWithComputedName) {
    Tree tree(host, ComputedGrade());
    EXPECT_EQ(Evaluate(host, tree.get(), &chain).value, ExprTestValue(5));
    EXPECT_EQ(tree.get()->data, nullptr);
    EXPECT_EQ(host.liveDataWords, 0);

    // The name is known only after evaluating the strcat, which type mode does not do, so the type
    // is unset and the type hook is not asked.
    EXPECT_EQ(TypeOf(tree.get()), LVRUTL_TYPE_UNSET);
    EXPECT_EQ(host.counts.variableType, 0);
    EXPECT_EQ(host.counts.variableEval, 1);
    EXPECT_THAT(reports.reports(), IsEmpty());
}

// A name whose computation fails fails the variable, as a value and as a real, before the host
// is asked; the report is the failing operand's.
TEST_F(ExprEvalHooks, VariableWhoseNameFailsIsNotAsked) {
    // The name is 1 / 0, which fails before there is any text to look up.
    Tree tree(host, VarOf(Node(LVRUTL_OP_DIV, {Num(1), Num(0)})));
    EXPECT_FALSE(Evaluate(host, tree.get(), &chain).ok);
    // An arbitrary start value, which shows that a failed evaluation leaves the caller's real
    // untouched.
    double r = 7.5;
    EXPECT_FALSE(LVR::ExprEvalReal(host.hooks(), host.ctx(), tree.get(), &r, &chain));
    EXPECT_EQ(r, 7.5);
    EXPECT_EQ(host.counts.variableEval, 0);
    // Two evaluations, one report each.
    EXPECT_THAT(reports.ErrorSubjects(), ElementsAre("", ""));
}

// Failure gives the null type and no report here, whereas the string hooks below cause a report
// that names the variable.
TEST_F(ExprEvalHooks, VariableThatTheHostDoesNotKnowFailsSilently) {
    Tree tree(host, Var("undefined"));
    const exprtest::Evaluated got = Evaluate(host, tree.get(), &chain);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.type, LVRUTL_TYPE_NULL);
    EXPECT_THAT(reports.reports(), IsEmpty());
}

// With both, only the string hook is asked: its false fails the evaluation although the other
// hook could have answered.
TEST_F(ExprEvalHooks, StringHooksTakePrecedence) {
    host.UseStringHooks();
    // Answers 99 for any name, so falling back to this hook would turn the expected failures into
    // successes.
    host.hooks()->VariableEval = [](void*, const char*, void**, LVRUTLExprValue** values) {
        return LVR::ExprValueNewInt(99, values);
    };
    Tree x(host, Var("x"));
    Tree undefined(host, Var("undefined"));
    Tree computed(host, VarOf(Node(LVRUTL_OP_STRCAT, {Text("no"), Text("where")})));
    Tree call(host, Ext("answer"));
    Tree broken(host, Ext("broken"));

    const exprtest::Evaluated got = Evaluate(host, x.get(), &chain);
    EXPECT_EQ(got.type, LVRUTL_TYPE_STRING);
    // The host holds x as the int 2, but through the string hook it arrives as text.
    EXPECT_EQ(got.value, ExprTestValue(S("2")));
    EXPECT_EQ(Evaluate(host, call.get(), &chain).value, ExprTestValue(S("42")));
    EXPECT_THAT(reports.reports(), IsEmpty());

    EXPECT_FALSE(Evaluate(host, undefined.get(), &chain).ok);
    EXPECT_FALSE(Evaluate(host, computed.get(), &chain).ok);
    EXPECT_FALSE(Evaluate(host, broken.get(), &chain).ok);
    // A failed variable is reported by its name, even a computed one such as "no" and "where"
    // joined; the failed call has an empty subject.
    EXPECT_THAT(reports.ErrorSubjects(), ElementsAre("undefined", "nowhere", ""));
    // The three variables are x, undefined and the computed one; the two calls are answer and
    // broken.
    EXPECT_EQ(host.counts.variableEvalString, 3);
    EXPECT_EQ(host.counts.externalFunctionEvalString, 2);
    EXPECT_EQ(host.counts.externalFunctionEval, 0);
}

TEST_F(ExprEvalHooks, TextFromTheStringHookConvertsOnRequest) {
    host.UseStringHooks();
    Tree tree(host, Var("twelve"));
    double r = 0.0;
    // The hook delivers the text "12", and asking for a real converts it to 12.0.
    EXPECT_TRUE(LVR::ExprEvalReal(host.hooks(), host.ctx(), tree.get(), &r, &chain));
    EXPECT_EQ(r, 12.0);
}

// Without a value hook a variable succeeds and leaves the result as it was.
TEST_F(ExprEvalHooks, VariableWithoutValueHookKeepsTheResult) {
    host.hooks()->VariableEval = nullptr;
    Tree tree(host, Var("x"));
    // The result goes in holding 5, so that an evaluation which writes nothing can be told from
    // one that clears it.
    LVRUTLExprValue* result = LVR::ExprValueNewInt(5, &chain);
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    EXPECT_TRUE(LVR::ExprEval(host.hooks(), host.ctx(), tree.get(), result, &type, &chain));
    EXPECT_EQ(type, LVRUTL_TYPE_INT);
    EXPECT_EQ(LVR::ExprValueInt(result), 5);
    // Deleting takes the chain too, because the fixture later releases whatever is still on it.
    LVR::ExprValueDelete(result, &chain);

    // Real mode has no result from the caller to keep. Starting at -1 shows that the 0.0 was
    // really written.
    double r = -1.0;
    EXPECT_TRUE(LVR::ExprEvalReal(host.hooks(), host.ctx(), tree.get(), &r, &chain));
    EXPECT_EQ(r, 0.0) << "a fresh value is unset";
}

TEST_F(ExprEvalHooks, NullHooksRecord) {
    Tree variable(host, Var("x"));
    Tree call(host, Ext("answer"));
    LVRUTLExprValue* result = LVR::ExprValueNewInt(5, &chain);

    EXPECT_FALSE(LVR::ExprEval(nullptr, nullptr, variable.get(), result, nullptr, &chain));
    // Failure does not keep the earlier 5: the result becomes null. This differs from hooks that
    // are present but lack a value hook.
    EXPECT_EQ(LVR::ExprValueType(result), LVRUTL_TYPE_NULL);
    EXPECT_EQ(LVR::ExprEvalType(nullptr, nullptr, variable.get(), &chain), LVRUTL_TYPE_UNSET);
    EXPECT_THAT(reports.reports(), IsEmpty());

    EXPECT_FALSE(LVR::ExprEval(nullptr, nullptr, call.get(), result, nullptr, &chain));
    // Starts as int to show that a failed call overwrites it with the null type, even when no
    // result is passed in.
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_INT;
    EXPECT_FALSE(LVR::ExprEval(nullptr, nullptr, call.get(), nullptr, &type, &chain));
    EXPECT_EQ(type, LVRUTL_TYPE_NULL);
    // Both reports come from the two calls; the variable failed without one.
    EXPECT_THAT(reports.ErrorSubjects(), ElementsAre("", ""));
    LVR::ExprValueDelete(result, &chain);
}

// The value an external function hands back (from the host's own chain) is copied into the
// result and then joins the evaluation's chain.
TEST_F(ExprEvalHooks, ExternalCall) {
    Tree call(host, Ext("answer"));
    Tree broken(host, Ext("broken"));

    const exprtest::Evaluated got = Evaluate(host, call.get(), &chain);
    EXPECT_EQ(got.type, LVRUTL_TYPE_INT);
    EXPECT_EQ(got.value, ExprTestValue(42));
    EXPECT_EQ(exprtest::ChainLength(chain), 2u) << "the result and the host's record";
    EXPECT_NE(call.get()->data, nullptr);
    EXPECT_EQ(TypeOf(call.get()), LVRUTL_TYPE_INT);
    // The type comes from the function's declaration, so it is known even though evaluating the
    // function fails.
    EXPECT_EQ(TypeOf(broken.get()), LVRUTL_TYPE_REAL);

    EXPECT_FALSE(Evaluate(host, broken.get(), &chain).ok);
    EXPECT_THAT(reports.reports(), IsEmpty()) << "a null value from the host fails silently";
}

TEST_F(ExprEvalHooks, ExternalCallWithoutValueHooksFails) {
    // The string hooks are not in use in this test, so clearing this one leaves no way to get a
    // value.
    host.hooks()->ExternalFunctionEval = nullptr;
    Tree call(host, Ext("answer"));
    EXPECT_FALSE(Evaluate(host, call.get(), &chain).ok);
    EXPECT_THAT(reports.ErrorSubjects(), ElementsAre(""));
    EXPECT_EQ(TypeOf(call.get()), LVRUTL_TYPE_INT) << "the type hook still answers";

    host.hooks()->ExternalFunctionType = nullptr;
    EXPECT_EQ(TypeOf(call.get()), LVRUTL_TYPE_UNSET);
    // Still the one report from the evaluation: finding no type hook gives an unset type silently.
    EXPECT_THAT(reports.ErrorSubjects(), ElementsAre(""));
}

// Nothing registers product functions in this test, so evaluating the call fails with a report.
TEST_F(ExprEvalHooks, ProductCallWithoutRegistration) {
    Tree call(host, Product("twice", {Var("x")}));
    EXPECT_FALSE(Evaluate(host, call.get(), &chain).ok);
    EXPECT_THAT(reports.ErrorSubjects(), ElementsAre(""));
    EXPECT_EQ(TypeOf(call.get()), LVRUTL_TYPE_UNSET);
    EXPECT_THAT(reports.ErrorSubjects(), ElementsAre("")) << "type mode reports nothing";
}

// Product functions evaluate their own arguments, with the hooks of the call in progress.
TEST_F(ExprEvalHooks, ProductCall) {
    // Keeps the product functions registered until the end of the test, and so has to outlive the
    // evaluations below.
    const ExprTestHost::ScopedProductFunctions registered;
    host.productFunctions["twice"] = {
        1, 1, LVRUTL_TYPE_REAL, [](ExprTestHost& h, LVRUTL_EXPR* node) {
            // The argument is evaluated on a chain of the function's own, released before
            // returning. The result is computed from the plain double r, so it does not depend on
            // that chain.
            LVRUTLExprValue* own = nullptr;
            double r = 0.0;
            const bool ok = LVR::ExprEvalReal(h.hooks(), h.ctx(),
                                              LVR::ExprExternalFunctionGetArg(node, 0), &r, &own);
            LVR::ExprCleanup(&own);
            // An empty optional passes the argument's failure on to the call.
            return ok ? std::optional<ExprTestValue>(2 * r) : std::nullopt;
        }};
    {
        Tree call(host, Product("twice", {Var("y")}));
        Tree failing(host, Product("twice", {Var("undefined")}));
        // y is 3.5, so the call gives 2 * 3.5 = 7.0.
        EXPECT_EQ(Evaluate(host, call.get(), &chain).value, ExprTestValue(7.0));
        EXPECT_EQ(TypeOf(call.get()), LVRUTL_TYPE_REAL);
        EXPECT_FALSE(Evaluate(host, failing.get(), &chain).ok);
        // The failing call counts as well: its function was entered, and only then did its
        // argument fail.
        EXPECT_EQ(host.counts.productEval, 2);
        EXPECT_EQ(host.counts.productType, 1);
        EXPECT_THAT(reports.reports(), IsEmpty());
    }
    EXPECT_EQ(host.liveDataWords, 0);
}

}  // namespace
