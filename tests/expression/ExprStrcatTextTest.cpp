// strcat builds its text in the result's own string, which takes over the first operand's string
// instead of copying its text. These tests check that the text is right whatever the first
// operand is and whatever the result held, evaluation after evaluation on one chain with texts
// that shrink and grow, through both kinds of variable hook.

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "ExprEvalTestSupport.h"
#include "ExprTestHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using LVR = LVRUTLExpression;
using exprtest::Tree;

// Short enough to sit inside a string object, and too long for that.
const std::string kNames[] = {"DDH-0042", std::string(40, 'n'), "", "GT-RC-7"};

class ExprStrcatText : public ::testing::TestWithParam<bool> {
protected:
    ExprStrcatText() {
        if (GetParam())
            host.UseStringHooks();
        host.variables["name"] = kNames[0];
        host.variables["n"] = 7;
        host.variables["nothing"] = std::monostate();
        host.variables["tail"] = std::string("-end");
    }
    ~ExprStrcatText() override { LVR::ExprCleanup(&chain); }

    LVRUTL_EXPR* Parse(const char* text) {
        const char* cursor = text;
        LVRUTL_EXPR* tree = nullptr;
        EXPECT_TRUE(LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree)) << text;
        return tree;
    }

    ExprTestHost host;
    LVRUTLExprValue* chain = nullptr;
};

// With the string hooks every variable reaches the library as its text, null as the empty one.
TEST_P(ExprStrcatText, EveryKindOfFirstOperand) {
    const struct {
        const char* formula;
        std::string (*expected)(const std::string& name);
    } cases[] = {
        {"name . \"-\" . n", [](const std::string& name) { return name + "-7"; }},
        {"strcat(name)", [](const std::string& name) { return name; }},
        {"(name . \"<\") . (name . \">\") . tail",
         [](const std::string& name) { return name + "<" + name + ">-end"; }},
        {"\"[\" . name . \"]\"", [](const std::string& name) { return "[" + name + "]"; }},
        {"n . name", [](const std::string& name) { return "7" + name; }},
        {"2.5 . name", [](const std::string& name) { return "2.5" + name; }},
        {"(1 < 2) . name", [](const std::string& name) { return "true" + name; }},
        {"nothing . name . nothing", [](const std::string& name) { return name; }},
        {"substr(name, 0, 3) . tail",
         [](const std::string& name) { return name.substr(0, 3) + "-end"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        Tree tree(host, Parse(c.formula));
        ZURUnicodeString out("a longer text than most results, left from an earlier record");
        for (const std::string& name : kNames) {
            SCOPED_TRACE(name);
            host.variables["name"] = name;
            ASSERT_TRUE(LVR::ExprEvalString(host.hooks(), host.ctx(), tree.get(), out, &chain));
            EXPECT_EQ(std::string(out.ConvertToChar()), c.expected(name));
        }
    }
}

// A result that holds a string already gives it up for the first operand's; its old text must
// leave no trace, and the first operand must not keep the result's string (the address
// sanitizer reports a string freed twice or lost).
TEST_P(ExprStrcatText, AResultHoldingAStringGetsOnlyTheNewText) {
    Tree tree(host, Parse("name . tail"));
    LVRUTLExprValue* result = LVR::ExprValueNewString("the result's earlier text", &chain);
    for (const std::string& name : kNames) {
        SCOPED_TRACE(name);
        host.variables["name"] = name;
        LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
        ASSERT_TRUE(LVR::ExprEval(host.hooks(), host.ctx(), tree.get(), result, &type, &chain));
        EXPECT_EQ(type, LVRUTL_TYPE_STRING);
        EXPECT_EQ(std::string(LVR::ExprValueString(result).ConvertToChar()), name + "-end");
    }
    LVR::ExprValueDelete(result, &chain);
}

// A failing later operand fails the whole text, even after the first operand's string moved.
TEST_P(ExprStrcatText, AFailingOperandAfterTheFirstFailsTheText) {
    Tree tree(host, Parse("name . (1 / 0)"));
    host.variables["name"] = kNames[1];
    ZURUnicodeString out("kept");
    EXPECT_FALSE(LVR::ExprEvalString(host.hooks(), host.ctx(), tree.get(), out, &chain));
    EXPECT_EQ(out, "kept");
    LVRUTLExprValue* result = LVR::ExprValueNewString("earlier", &chain);
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    EXPECT_FALSE(LVR::ExprEval(host.hooks(), host.ctx(), tree.get(), result, &type, &chain));
    EXPECT_EQ(LVR::ExprValueType(result), LVRUTL_TYPE_NULL);
    LVR::ExprValueDelete(result, &chain);
}

INSTANTIATE_TEST_SUITE_P(VariableHooks, ExprStrcatText, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& hooks) {
                             return hooks.param ? "StringHook" : "ValueHook";
                         });

}  // namespace
