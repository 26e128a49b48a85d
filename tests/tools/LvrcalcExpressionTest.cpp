// End-to-end runs of lvrcalc on one expression without data.

#include "LvrcalcRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

TEST(LvrcalcExpression, PrintsValueDumpOrType) {
    const LvrcalcRunner runner;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {"value", {"1 + 2 * 3"}, "7\n"},
        {"variables", {"-D", "x=4", "-D", "name=ab", "x * 2 . name"}, "8ab\n"},
        {"null prints as nothing", {"-D", "x=", "x"}, "\n"},
        {"leading minus after --", {"--", "-2 ** 2"}, "4\n"},
        {"dump, which needs no variables", {"--dump", "a + b * 2"}, "add(a,mul(b,2))\n"},
        {"type of an operator", {"--type", "7 / 2"}, "real\n"},
        {"type of a variable", {"-D", "s=abc", "--type", "s"}, "string\n"},
        {"type of a comparison", {"--type", "1 < 2"}, "bool\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LvrcalcRun run = runner.Run(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST(LvrcalcExpression, SyntaxErrorMarksWhereParsingStopped) {
    const LvrcalcRunner runner;
    const LvrcalcRun run = runner.Run({"(1 + 2"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, HasSubstr("lvrcalc: expression: syntax error\n"
                                   "  (1 + 2\n"
                                   "        ^\n"));
}

TEST(LvrcalcExpression, FailedEvaluationExitsWithOne) {
    const LvrcalcRunner runner;
    const LvrcalcRun run = runner.Run({"1 / 0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, HasSubstr("evaluation failed"));
}

TEST(LvrcalcExpression, UnknownVariableIsNamed) {
    const LvrcalcRunner runner;
    const LvrcalcRun run = runner.Run({"-D", "a=1", "a + b"});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("lvrcalc: expression: unknown variable \"b\"\n"
                                   "  a + b\n"
                                   "      ^\n"));
}

// ^ is bitwise exclusive or; users who meant a power are warned, and the value is still printed.
TEST(LvrcalcExpression, WarnsAboutCaret) {
    const LvrcalcRunner runner;
    const LvrcalcRun run = runner.Run({"2 ^ 3"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "1\n");
    EXPECT_THAT(run.err, HasSubstr("warning: ^ is bitwise exclusive or; a power is written **\n"
                                   "  2 ^ 3\n"
                                   "    ^\n"));
}

// Without an expression and with standard input that is no terminal there is nothing to do.
TEST(LvrcalcExpression, NoExpressionWithoutTerminalIsAnError) {
    const LvrcalcRunner runner;
    const LvrcalcRun run = runner.Run({});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("no expression"));
}

}  // namespace
