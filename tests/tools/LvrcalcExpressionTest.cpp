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
    // The second case shows that * binds tighter than the dot: 4 * 2 = 8, then 8 is joined to ab.
    // In the fourth the minus binds tighter than **, so (-2) ** 2 gives 4, and the -- keeps -2
    // from being taken for an option.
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

// A parse error says what went wrong, with a caret where, and each cause once.
TEST(LvrcalcExpression, ParseErrorsSayWhatAndWhere) {
    const LvrcalcRunner runner;
    // 300 levels exceed the limit of 200. The parentheses are never closed either, but the depth
    // is what gets reported.
    const std::string deep = std::string(300, '(') + "1";
    struct Case {
        std::string text;
        std::string message;
    };
    // For a missing parenthesis the caret stands one past the end of the text, where the
    // parenthesis was expected; for an unknown function it marks the start of the name.
    const Case cases[] = {
        {"(1 + 2", "lvrcalc: expression: missing )\n  (1 + 2\n        ^\n"},
        {"max(1, 2", "lvrcalc: expression: missing )\n  max(1, 2\n          ^\n"},
        {"max()",
         "lvrcalc: expression: wrong number of arguments: max takes at least 1 argument\n"},
        {"foo(1)", "lvrcalc: expression: unknown function \"foo\"\n  foo(1)\n  ^\n"},
        {"1 + / 2", "lvrcalc: expression: syntax error\n  1 + / 2\n      ^\n"},
        {deep, "lvrcalc: expression: nested deeper than the limit of 200 levels\n"},
    };
    for (const Case& c : cases) {
        // Cutting the text keeps the trace of the 300 parentheses short.
        SCOPED_TRACE(c.text.substr(0, 20));
        const LvrcalcRun run = runner.Run({c.text});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, ::testing::StartsWith(c.message));
        // The first and last positions agree if the word occurs once, and also if it is absent,
        // since both calls then return npos.
        EXPECT_EQ(run.err.find("reported:"), run.err.rfind("reported:"));  // at most one
    }
}

TEST(LvrcalcExpression, FailedEvaluationExitsWithOne) {
    const LvrcalcRunner runner;
    const LvrcalcRun run = runner.Run({"1 / 0"});
    // The text parses and only its evaluation fails, hence 1; an expression that is rejected
    // beforehand gives 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "lvrcalc: expression: division by zero\n");
}

TEST(LvrcalcExpression, UnknownVariableIsNamed) {
    const LvrcalcRunner runner;
    const LvrcalcRun run = runner.Run({"-D", "a=1", "a + b"});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("lvrcalc: expression: unknown variable \"b\"\n"
                                   "  a + b\n"
                                   "      ^\n"));
}

// ^ is bitwise exclusive or, which users mean as a power: an error unless --allow-xor, which
// still warns.
TEST(LvrcalcExpression, CaretIsAnErrorUnlessAllowed) {
    const LvrcalcRunner runner;
    const LvrcalcRun run = runner.Run({"2 ^ 3"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, HasSubstr("lvrcalc: expression: ^ is bitwise exclusive or; a power is "
                                   "written ** (--allow-xor accepts ^)\n"
                                   "  2 ^ 3\n"
                                   "    ^\n"));
    const LvrcalcRun allowed = runner.Run({"--allow-xor", "2 ^ 3"});
    EXPECT_EQ(allowed.status, 0);
    // 2 ^ 3 is binary 10 xor 11, which is 01. The warning goes to standard error, so standard
    // output holds the result alone.
    EXPECT_EQ(allowed.out, "1\n");
    EXPECT_THAT(allowed.err, HasSubstr("warning: ^ is bitwise exclusive or"));
}

// a * * b multiplies by the variable that b names; the error says so.
TEST(LvrcalcExpression, StarStarSaysWhatItWasReadAs) {
    const LvrcalcRunner runner;
    // The second star takes the value of a, 2, as a name and looks for a variable called 2. That
    // is known only during evaluation, so the status is 1 and not 2.
    const LvrcalcRun run = runner.Run({"-D", "a=2", "a * * a"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("no variable 2"));
    EXPECT_THAT(run.err, HasSubstr("*b is the variable whose name is the value of b; a power is "
                                   "written **"));
}

// -D values are typed as fields are: their text is kept.
TEST(LvrcalcExpression, DefinitionsKeepTheirText) {
    const LvrcalcRunner runner;
    // The same definition seen three ways: joined to "" it keeps its zeros, its type is string,
    // and in a sum it is the decimal number 42, giving 43.
    EXPECT_EQ(runner.Run({"-D", "id=0042", "id . \"\""}).out, "0042\n");
    EXPECT_EQ(runner.Run({"-D", "id=0042", "--type", "id"}).out, "string\n");
    EXPECT_EQ(runner.Run({"-D", "id=0042", "id + 1"}).out, "43\n");
}

// Without a terminal, standard input holds one expression or command per line. A blank or
// failing line prints an empty line, so that the results stay aligned with the lines.
TEST(LvrcalcExpression, ReadsExpressionsFromStandardInput) {
    const LvrcalcRunner runner;
    const LvrcalcRun run = runner.Run({"-D", "x=3"}, "x * 2\n\n:dump x + 1\n:vars\nquit\n1 + 1\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "6\n\nadd(x,1)\nx = 3 (int)\n");
    const LvrcalcRun failing = runner.Run({}, "1 / 0\n2\n1 +\n:bogus\n3\n");
    EXPECT_EQ(failing.status, 2);
    EXPECT_EQ(failing.out, "\n2\n\n\n3\n");
    EXPECT_THAT(failing.err, HasSubstr("lvrcalc: expression: division by zero\n"));
    EXPECT_THAT(failing.err, HasSubstr("lvrcalc: unknown command :bogus"));
}

// A string is printed whole, NUL bytes included; --ofmt writes the reals, and only them, on the
// command line and on standard input alike.
TEST(LvrcalcExpression, PrintsStringsWholeAndRealsByTheFormat) {
    const LvrcalcRunner runner;
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string out;
    };
    const Case cases[] = {
        {{"\"a\" . char(0) . \"b\""}, "", std::string("a\0b\n", 4)},
        {{}, "char(0) . \"z\"\n", std::string("\0z\n", 3)},
        {{"--ofmt", "%.3f", "7 / 2"}, "", "3.500\n"},
        {{"--ofmt", "%.3f", "--decimal-comma", "7 / 2"}, "", "3,500\n"},
        {{"--ofmt", "%.3f", "7"}, "", "7\n"},
        {{"--ofmt", "%.1e"}, "1 / 8\n\"1.5\"\n", "1.2e-01\n1.5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const LvrcalcRun run = runner.Run(c.args, c.input);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// A format that printf could not honour, or only with gigabytes, is refused at the start.
TEST(LvrcalcExpression, FormatTooWideIsRefused) {
    const LvrcalcRunner runner;
    for (const char* format : {"%2147483648f", "%.2147483647f", "%1075.1f"}) {
        SCOPED_TRACE(format);
        const LvrcalcRun run = runner.Run({"--ofmt", format, "1.5"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr("--ofmt: the width and the precision of a format are at "
                                       "most 1074\n"));
    }
}

TEST(LvrcalcExpression, PrintsItsVersion) {
    const LvrcalcRunner runner;
    const LvrcalcRun run = runner.Run({"--version"});
    EXPECT_EQ(run.status, 0);
    // Only the prefix is checked, so the test holds whatever the version number is.
    EXPECT_THAT(run.out, ::testing::StartsWith("lvrcalc "));
}

}  // namespace
