// End-to-end runs of lvrcalc --csv on small files.

#include "LvrcalcRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

class LvrcalcCsv : public ::testing::Test {
protected:
    LvrcalcRunner runner;
};

// Quoted fields come back quoted exactly when they need it, their content unchanged; blanks
// belong to the field; CRLF line ends are read like LF.
TEST_F(LvrcalcCsv, QuotedFieldsPassThroughUnchanged) {
    runner.Write("in.csv",
                 "id,note\r\n"
                 "1,\"a, b\"\r\n"
                 "2,\"say \"\"hi\"\"\"\r\n"
                 "3,\"two\nlines\"\r\n"
                 "4,\"plain\"\r\n"
                 "5, padded \r\n");
    const LvrcalcRun run = runner.Run({"--csv", "in.csv", "--add", "tagged=note . \"!\""});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "id,note,tagged\n"
              "1,\"a, b\",\"a, b!\"\n"
              "2,\"say \"\"hi\"\"\",\"say \"\"hi\"\"!\"\n"
              "3,\"two\nlines\",\"two\nlines!\"\n"
              "4,plain,plain!\n"
              "5, padded , padded !\n");
}

// Empty fields are null, numbers int or real, the rest strings; a null stays an empty field.
TEST_F(LvrcalcCsv, FieldsBecomeTypedVariables) {
    runner.Write("in.csv",
                 "v\n"
                 "\n"  // a blank line is no record
                 "7\n"
                 "2.50\n"
                 "-1e3\n"
                 "abc\n"
                 "\"\"\n"
                 "\" 3 \"\n");
    const LvrcalcRun run = runner.Run(
        {"--csv", "in.csv", "--add", "copy=v", "--add", "text=v . \"\"", "--add", "int=v + 0"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "v,copy,text,int\n"
              "7,7,7,7\n"
              "2.50,2.5,2.5,2.5\n"
              "-1e3,-1000,-1000,-1000\n"
              "abc,abc,abc,0\n"
              ",,,0\n"
              " 3 ,3,3,3\n");
}

// The file starts with the byte-order mark that spreadsheets write; it is not part of a name.
TEST_F(LvrcalcCsv, BracketedNamesReachColumnsThatAreNotIdentifiers) {
    runner.Write("in.csv",
                 "\xEF\xBB\xBF"
                 "Cu %,au g/t\n0.5,2\n");
    const LvrcalcRun run = runner.Run({"--csv", "in.csv", "--add", "sum=[Cu %] * 2 + [au g/t]"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Cu %,au g/t,sum\n0.5,2,3\n");
}

TEST_F(LvrcalcCsv, AddedColumnsUseTheOnesBeforeThem) {
    runner.Write("in.csv", "a\n1\n2\n");
    const LvrcalcRun run = runner.Run({"--csv", "in.csv", "--add", "b=a + 1", "--add", "c=b * 10"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "a,b,c\n1,2,20\n2,3,30\n");

    const LvrcalcRun later =
        runner.Run({"--csv", "in.csv", "--add", "b=c + 1", "--add", "c=a * 10"});
    EXPECT_EQ(later.status, 2);
    EXPECT_THAT(later.err, HasSubstr("--add b: unknown variable \"c\""));
    EXPECT_EQ(later.out, "");
}

TEST_F(LvrcalcCsv, WhereKeepsTheRowsItAccepts) {
    runner.Write("in.csv", "hole,cu\nA,0.2\nB,0.9\nC,\nD,1.5\n");
    const LvrcalcRun run = runner.Run({"--csv", "in.csv", "--add", "twice=cu * 2", "--where",
                                       "twice > 1 && hole ne \"D\"", "--summary"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "hole,cu,twice\nB,0.9,1.8\n");
    EXPECT_EQ(run.err, "lvrcalc: 4 rows read, 1 written, 0 failed\n");
}

TEST_F(LvrcalcCsv, StandardInputAndOutputFile) {
    const LvrcalcRun run =
        runner.Run({"--csv", "-", "--add", "b=a * a", "-o", "out.csv"}, "a\n3\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(runner.Read("out.csv"), "a,b\n3,9\n");
    EXPECT_EQ(runner.Files(), std::vector<std::string>{"out.csv"});
}

// A syntax error shows the expression with a caret where parsing stopped, and nothing is
// written.
TEST_F(LvrcalcCsv, SyntaxErrorShowsCaretAndWritesNothing) {
    runner.Write("in.csv", "a\n1\n");
    const LvrcalcRun run = runner.Run({"--csv", "in.csv", "--add", "b=a + / 2", "-o", "out.csv"});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("lvrcalc: --add b: syntax error\n"
                                   "  a + / 2\n"
                                   "      ^\n"));
    EXPECT_THAT(run.err, HasSubstr("reported: "));
    EXPECT_EQ(runner.Files(), std::vector<std::string>{"in.csv"});
}

class LvrcalcFailingRow : public LvrcalcCsv {
protected:
    void SetUp() override { runner.Write("in.csv", "a\n5\n0\n2\n0\n"); }
};

// The failing record keeps its row with an empty field; the count and the first failing row
// are told at the end.
TEST_F(LvrcalcFailingRow, LeavesTheFieldEmptyAndCountsIt) {
    const LvrcalcRun run = runner.Run({"--csv", "in.csv", "--add", "r=10 / a", "-o", "out.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(runner.Read("out.csv"), "a,r\n5,2\n0,\n2,5\n0,\n");
    EXPECT_THAT(run.err, HasSubstr("2 rows failed to evaluate"));
    EXPECT_THAT(run.err, HasSubstr("the first: row 2, --add r"));
}

TEST_F(LvrcalcFailingRow, WhereThatFailsDropsTheRow) {
    const LvrcalcRun run = runner.Run({"--csv", "in.csv", "--where", "10 / a > 3"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "a\n2\n");
    EXPECT_THAT(run.err, HasSubstr("the first: row 2, --where"));
}

TEST_F(LvrcalcFailingRow, StrictStopsAtTheFirstAndLeavesNoFile) {
    const LvrcalcRun run =
        runner.Run({"--csv", "in.csv", "--add", "r=10 / a", "--strict", "-o", "out.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("stopped at the first failure: row 2, --add r"));
    EXPECT_EQ(runner.Files(), std::vector<std::string>{"in.csv"});
}

// Every mistake of the user's gives one clear line, a non-zero status and no output file.
TEST_F(LvrcalcCsv, BadInputAndOptionsFailCleanly) {
    runner.Write("in.csv", "a,b\n1,2\n");
    runner.Write("short.csv", "a,b\n1,2\n3\n");
    runner.Write("quote.csv", "a,b\n1,\"open\n");
    runner.Write("twice.csv", "a,a\n1,2\n");
    runner.Write("empty.csv", "");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"--csv", "missing.csv"}, 3, "lvrcalc: cannot open missing.csv: "},
        {{"--csv", "short.csv"}, 3, "lvrcalc: short.csv: row 2 has 1 fields, the header 2\n"},
        {{"--csv", "quote.csv"}, 3, "lvrcalc: quote.csv: malformed CSV"},
        {{"--csv", "twice.csv"}, 3, "the header names column \"a\" twice\n"},
        {{"--csv", "empty.csv"}, 3, "lvrcalc: empty.csv: no header row\n"},
        {{"--csv", "in.csv", "--where", "c > 1"}, 2, "--where: unknown variable \"c\"\n"},
        {{"--csv", "in.csv", "--add", "a=b"}, 2, "\"a\" exists already\n"},
        {{"--csv", "in.csv", "--add", "=b"}, 2, "--add =b: expected NAME=EXPR\n"},
        {{"--csv", "in.csv", "-D", "a=1"}, 2, "-D a: in.csv has a column of that name\n"},
        {{"--csv", "in.csv", "--bogus"}, 2, "--bogus"},
        {{"--where", "a > 1"}, 2, "--where requires --csv"},
        {{"--csv", "in.csv", "1 + 1"}, 2, "excludes"},
    };
    for (const Case& c : cases) {
        std::string command;
        for (const std::string& arg : c.args) {
            command += arg + " ";
        }
        SCOPED_TRACE(command);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "out.csv"});
        const LvrcalcRun run = runner.Run(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_FALSE(runner.Exists("out.csv"));
    }
}

}  // namespace
