// strcat builds its text in the result's own string, which takes over the first operand's string
// instead of copying its text, and a format operand after the first writes its digits straight
// into that text. These tests check that the text is right whatever the first operand is and
// whatever the result held, evaluation after evaluation on one chain with texts that shrink and
// grow, through both kinds of variable hook; that a format written in place fails, reports and
// recurses as a format node evaluated on its own does.

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "LVRUTLCommon/expression/internal/ExprLimits.h"

#include "ExprEvalTestSupport.h"
#include "ExprParseTestSupport.h"
#include "ExprTestHost.h"
#include "support/ParseOrFail.h"
#include "support/ScopedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lvrutltest::ParseOrFail;
using LVR = LVRUTLExpression;
using exprtest::Node;
using exprtest::Num;
using exprtest::Text;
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
        {"name . \"-\" . format(n, 2)", [](const std::string& name) { return name + "-7.00"; }},
        // Fixed decimals in a field, none at all, and a number too long for them (printf's).
        {"name . format(-2.5, 8, 0) . format(n, -1) . format(2 ** 70, 1)",
         [](const std::string& name) { return name + "     -2.7" + "1180591620717411303424.0"; }},
        // Operands of every type, in place and not.
        {"name . format(tail, 1) . format(\"2.25\", 1) . format(n, \"5\", \"1\")",
         [](const std::string& name) { return name + "0.0" + "2.2" + "  7.0"; }},
        {"format(1.25, 1) . format(name, 3) . name",
         [](const std::string& name) { return "1.2" + std::string("0.000") + name; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        Tree tree(host, ParseOrFail(host, c.formula));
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
    Tree tree(host, ParseOrFail(host, "name . tail"));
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
    Tree tree(host, ParseOrFail(host, "name . (1 / 0)"));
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

// A format written into the text fails where a format node evaluated into a value of its own
// fails, with the same reports, and leaves the output as it was.
TEST_P(ExprStrcatText, AFormatInTheTextFailsAsAFormatNodeDoes) {
    const struct {
        const char* name;
        LVRUTL_EXPR* (*format)();
        std::vector<std::string> subjects;
    } cases[] = {
        {"a field too wide",
         [] {
             return Node(LVRUTL_OP_FORMAT, {Num(1), Num(20000), Num(2)});
         },
         {"FORMAT"}},
        {"a failing operand",
         [] {
             return Node(LVRUTL_OP_FORMAT, {Node(LVRUTL_OP_DIV, {Num(1), Num(0)}), Num(2)});
         },
         {""}},
        {"a failing width",
         [] {
             return Node(LVRUTL_OP_FORMAT, {Num(1), Node(LVRUTL_OP_DIV, {Num(1), Num(0)}), Num(2)});
         },
         {""}},
        {"failing decimals",
         [] {
             return Node(LVRUTL_OP_FORMAT, {Num(1), Num(2), Node(LVRUTL_OP_DIV, {Num(1), Num(0)})});
         },
         {""}},
        {"one operand", [] { return Node(LVRUTL_OP_FORMAT, {Num(1)}); }, {""}},
        {"four operands",
         [] {
             return Node(LVRUTL_OP_FORMAT, {Num(1), Num(2), Num(3), Num(4)});
         },
         {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool alone : {true, false}) {
            SCOPED_TRACE(alone ? "alone" : "in a text");
            Tree tree(host, alone ? c.format()
                                  : Node(LVRUTL_OP_STRCAT,
                                         {exprtest::Var("name"), Text("-"), c.format()}));
            lvrutltest::ScopedReports reports;
            ZURUnicodeString out("kept");
            EXPECT_FALSE(LVR::ExprEvalString(host.hooks(), host.ctx(), tree.get(), out, &chain));
            EXPECT_EQ(out, "kept");
            EXPECT_EQ(reports.ErrorSubjects(), c.subjects);
        }
    }
}

// A format written into the text asks the hooks for its operands as a format node does, once
// per evaluation each, in type mode too.
TEST_P(ExprStrcatText, AFormatInTheTextAsksTheHooksAsAFormatNodeDoes) {
    host.variables["w"] = 6;
    host.variables["p"] = 1;
    Tree alone(host, ParseOrFail(host, "format(n, w, p)"));
    Tree inText(host, ParseOrFail(host, "\"x\" . format(n, w, p)"));
    const auto asked = [this](LVRUTL_EXPR* tree) {
        const ExprTestHost::HookCounts before = host.counts;
        ZURUnicodeString out;
        EXPECT_TRUE(LVR::ExprEvalString(host.hooks(), host.ctx(), tree, out, &chain));
        EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree, &chain), LVRUTL_TYPE_STRING);
        return std::vector<int>{host.counts.variableEval - before.variableEval,
                                host.counts.variableEvalString - before.variableEvalString,
                                host.counts.variableType - before.variableType};
    };
    // n, w and p, by the hook that the host offers for values, then by VariableType.
    const std::vector<int> once =
        GetParam() ? std::vector<int>{0, 3, 3} : std::vector<int>{3, 0, 3};
    EXPECT_EQ(asked(alone.get()), once);
    EXPECT_EQ(asked(inText.get()), once);
}

// Each level of the text below is a strcat whose second operand is a format over the next
// level: evaluating it recurses through the formats written into the texts, which must fit the
// small stack that hosts may give their workers up to the evaluator's depth bound, and fail
// cleanly past it.
TEST_P(ExprStrcatText, FormatsInTextsNestedToTheDepthBoundFitASmallStack) {
    using lvrutl::internal::kExprMaxTreeDepth;
    const auto nested = [](int levels) {
        return parsetest::Repeat("\"\" . format(", levels) + "1" +
               parsetest::Repeat(", -1)", levels);
    };
    // Two tree levels per nesting level, and the literal 1 at the bottom.
    const int deepest = (kExprMaxTreeDepth - 1) / 2;
    for (const int levels : {deepest, deepest + 1}) {
        SCOPED_TRACE(levels);
        const std::string text = nested(levels);
        parsetest::RunOnStack(parsetest::kSmallStack, [&] {
            LVRUTL_EXPR* tree = nullptr;
            const char* cursor = text.c_str();
            const bool parsed = LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree);
            // A refused text may leave a part of its tree, which is the caller's.
            Tree owned(host, tree);
            ASSERT_EQ(parsed, levels == deepest);
            if (!parsed)
                return;
            ZURUnicodeString out;
            EXPECT_TRUE(LVR::ExprEvalString(host.hooks(), host.ctx(), tree, out, &chain));
            EXPECT_EQ(out, "1");
            LVR::ExprCleanup(&chain);
        });
    }
    // Built by the host past the bound, the same shape fails in the evaluator.
    LVRUTL_EXPR* tooDeep = Num(1);
    for (int level = 0; level < deepest + 1; ++level)
        tooDeep = Node(LVRUTL_OP_STRCAT, {Text(""), Node(LVRUTL_OP_FORMAT, {tooDeep, Num(-1)})});
    Tree owned(host, tooDeep);
    parsetest::RunOnStack(parsetest::kSmallStack, [&] {
        lvrutltest::ScopedReports reports;
        ZURUnicodeString out("kept");
        EXPECT_FALSE(LVR::ExprEvalString(host.hooks(), host.ctx(), tooDeep, out, &chain));
        EXPECT_EQ(out, "kept");
        EXPECT_FALSE(reports.ErrorSubjects().empty());
        LVR::ExprCleanup(&chain);
    });
}

INSTANTIATE_TEST_SUITE_P(VariableHooks, ExprStrcatText, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& hooks) {
                             return hooks.param ? "StringHook" : "ValueHook";
                         });

}  // namespace
