// End-to-end runs of lvrcalc --csv on small files.

#include "LvrcalcRunner.h"
#include "output/GzipDeflater.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::HasSubstr;

std::string CommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        line += arg + " ";
    }
    return line;
}

// gtest builds a new fixture, and with it a new runner, for each test. Tests that compare Files()
// with an exact list count on starting without the files of other tests.
class LvrcalcCsv : public ::testing::Test {
protected:
    LvrcalcRunner runner;
};

// Quoted fields come back quoted exactly when they need it, their content unchanged; blanks
// belong to the field; CRLF line ends are read like LF.
TEST_F(LvrcalcCsv, QuotedFieldsPassThroughUnchanged) {
    // The third record spans two lines of the file: the LF between its quotes is content, and the
    // CRLF after the closing quote ends the record.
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
    // The field plain loses its quotes, since it holds no comma, quote or line break. For tagged,
    // doubled quotes are undone before the "!" is appended and doubled again on output, so the "!"
    // lands inside the quotes.
    EXPECT_EQ(run.out,
              "id,note,tagged\n"
              "1,\"a, b\",\"a, b!\"\n"
              "2,\"say \"\"hi\"\"\",\"say \"\"hi\"\"!\"\n"
              "3,\"two\nlines\",\"two\nlines!\"\n"
              "4,plain,plain!\n"
              "5, padded , padded !\n");
}

// Records and fields that straddle the reader's blocks (1 MiB) or are longer than one.
TEST_F(LvrcalcCsv, FieldsLongerThanAReadBlock) {
    // Each field takes a little over 1.5 MiB, so no record fits in one block. The doubled quote
    // and the line break inside keep the quotes necessary on output, which is why a row is
    // expected back with nothing changed but its line end.
    const std::string quoted =
        "\"" + std::string(1 << 19, 'q') + "\"\"\n" + std::string(1 << 20, 'r') + "\"";
    std::string table = "a,b\r\n";
    std::string expected = "a,b\n";
    for (int i = 0; i < 3; ++i) {
        const std::string row = std::to_string(i) + "," + quoted;
        table += row + "\r\n";
        expected += row + "\n";
    }
    runner.Write("in.csv", table);
    const LvrcalcRun run = runner.Run({"--csv", "in.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing two texts of more than 4
    // MiB each.
    EXPECT_TRUE(run.out == expected);
}

// Empty fields are missing, numbers int or real, the rest strings; a copied field comes out as it
// went in, numeric text included, and still reads as a number; text in a column of numbers is
// missing. In a one-column file a blank line is an empty field.
TEST_F(LvrcalcCsv, FieldsBecomeTypedVariablesKeepingTheirText) {
    runner.Write("in.csv",
                 "v\n"
                 "\n"
                 "7\n"
                 "2.50\n"
                 "000123\n"
                 "07E3\n"
                 "abc\n"
                 "\"\"\n"
                 "\" 3 \"\n");
    const LvrcalcRun run = runner.Run(
        {"--csv", "in.csv", "--add", "copy=v", "--add", "text=v . \"\"", "--add", "num=v + 0"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "v,copy,text,num\n"
              ",,,\n"
              "7,7,7,7\n"
              "2.50,2.50,2.50,2.5\n"
              "000123,000123,000123,123\n"
              "07E3,07E3,07E3,7000\n"
              "abc,,,\n"
              ",,,\n"
              " 3 , 3 , 3 ,3\n");
    // In a file of several columns a blank line is still no record.
    runner.Write("two.csv", "a,b\n1,2\n\n3,4\n");
    EXPECT_EQ(runner.Run({"--csv", "two.csv"}).out, "a,b\n1,2\n3,4\n");
}

// A NUL byte is part of the field, in the copy and in an added column.
TEST_F(LvrcalcCsv, FieldsKeepNulBytes) {
    // The explicit 6 counts a, LF, x, NUL, y and LF; without it the string would end at the NUL.
    runner.Write("in.csv", std::string("a\nx\0y\n", 6));
    const LvrcalcRun run = runner.Run({"--csv", "in.csv", "--add", "b=a . \"!\""});
    EXPECT_EQ(run.status, 0) << run.err;
    // 13 bytes: 4 for the header line and 9 for the record, whose two fields each hold a NUL.
    EXPECT_EQ(run.out, std::string("a,b\nx\0y,x\0y!\n", 13));
}

struct MissingCase {
    std::vector<std::string> args;
    std::string rows;  // the rows written, one blank between them
};

// A value computed from a missing input is missing, an empty field; a --where that reads one
// drops the record, whatever the relation; isnull, isnumber and coalesce read missing values on
// purpose, in every kind of step.
TEST_F(LvrcalcCsv, MissingValuesAreNeverNumbers) {
    runner.Write("e.csv", "id,cu\nA,0.7\nB,n/a\nC,<0.01\nD,\nE,0.2\nF,>10\n");
    const MissingCase cases[] = {
        {{"--where", "cu > 0.5"}, "A"},
        {{"--where", "cu != 0.7"}, "E"},
        {{"--where", "!(cu > 0.5)"}, "E"},
        {{"--where", "isnull(cu)"}, "B C D F"},
        {{"--where", "isnumber(cu) && cu < 1"}, "A E"},
        {{"--add", "z=cu * 2"}, "A,1.4 B, C, D, E,0.4 F,"},
        {{"--add", "z=10 / cu"}, "A,14.285714285714286 B, C, D, E,50 F,"},
        {{"--add", "z=iif(cu > 0.5, 1, 0)"}, "A,1 B, C, D, E,0 F,"},
        {{"--add", "z=id . cu"}, "A,A0.7 B, C, D, E,E0.2 F,"},
        {{"--add", "z=isnull(cu)"}, "A,false B,true C,true D,true E,false F,true"},
        {{"--add", "z=isnumber(cu)"}, "A,true B,false C,false D,false E,true F,false"},
        {{"--add", "z=coalesce(cu, -1) * 2"}, "A,1.4 B,-2 C,-2 D,-2 E,0.4 F,-2"},
        {{"--add", "z=coalesce(cu, cu)"}, "A,0.7 B, C, D, E,0.2 F,"},
        {{"--add", "z=iif(isnull(cu), \"none\", cu * 10)"}, "A,7 B,none C,none D,none E,2 F,none"},
        {{"--let", "m=cu * 2", "--add", "z=isnull(m)"},
         "A,false B,true C,true D,true E,false F,true"},
        {{"--bdl", "half", "--add", "z=cu * 2"}, "A,1.4 B, C,0.01 D, E,0.4 F,"},
        {{"--bdl", "zero", "--odl", "value", "--add", "z=cu * 2"}, "A,1.4 B, C,0 D, E,0.4 F,20"},
        {{"--bdl", "value", "--add", "z=cu * 2"}, "A,1.4 B, C,0.02 D, E,0.4 F,"},
        {{"--null", "n/a", "--add", "z=isnull(cu)"}, "A,false B,true C,true D,true E,false F,true"},
        // The old reading, for those who rely on it: null counts as 0, text stays text.
        {{"--missing-as-zero", "--add", "z=cu * 2"}, "A,1.4 B,0 C,0 D,0 E,0.4 F,0"},
        {{"--missing-as-zero", "--add", "z=isnull(cu)"},
         "A,false B,false C,false D,true E,false F,false"},
        {{"--missing-as-zero", "--bdl", "half", "--add", "z=cu * 2"},
         "A,1.4 B,0 C,0.01 D,0 E,0.4 F,0"},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(CommandLine(c.args));
        std::vector<std::string> args = {"--csv", "e.csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const bool adds = c.args[c.args.size() - 2] == "--add";
        args.insert(args.end(), {"--select", adds ? "id,z" : "id", "--errors", "errors.csv"});
        const LvrcalcRun run = runner.Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        std::string rows = run.out.substr(run.out.find('\n') + 1);
        std::replace(rows.begin(), rows.end(), '\n', ' ');
        EXPECT_EQ(rows, c.rows + " ");
        EXPECT_EQ(runner.Read("errors.csv"), "row,line,expression,reason\n");
    }
}

// The fields read as missing are counted per column, the detection limits apart, and told at the
// end once an expression reads the column, or with --summary; --strict stops at text in a column
// of numbers. A column of text keeps its text.
TEST_F(LvrcalcCsv, MissingValuesAreCounted) {
    runner.Write("in.csv", "id,cu\nA,0.5\nB,n/a\nC,<0.01\nD,2\nE,>10\nF,-\n");
    const std::string texts =
        "lvrcalc: column cu: 2 of 6 fields not numbers, the first \"n/a\" on row 2 (line 3); read "
        "as missing (--strict stops at the first)\n";
    const std::string below =
        "lvrcalc: column cu: 1 of 6 fields below the detection limit, the first \"<0.01\" on row 3 "
        "(line 4); read as ";
    const std::string over =
        "lvrcalc: column cu: 1 of 6 fields over the range, the first \">10\" on row 5 (line 6); "
        "read as ";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"--add", "t=cu * 2"},
         0,
         texts + below + "missing (--bdl)\n" + over + "missing (--odl)\n"},
        {{"--add", "t=id . \"\""}, 0, ""},
        {{"--summary", "--bdl", "half", "--odl", "value"},
         0,
         texts + below + "half the limit (--bdl)\n" + over +
             "the limit (--odl)\nlvrcalc: 6 rows read, 6 written, 0 failed\n"},
        {{"--add", "t=cu * 2", "--strict"},
         1,
         "lvrcalc: stopped at text in a column of numbers: column cu: 2 of 6 fields not numbers, "
         "the first \"n/a\" on row 2 (line 3)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args = {"--csv", "in.csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const LvrcalcRun run = runner.Run(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
    }
    runner.Write("comma.csv", "id;cu\nA;2,5\nB;0,125\nC;<0,5\n");
    const LvrcalcRun comma = runner.Run({"--csv", "comma.csv", "--delimiter", ";",
                                         "--decimal-comma", "--bdl", "value", "--add", "t=cu * 2"});
    EXPECT_EQ(comma.status, 0) << comma.err;
    EXPECT_EQ(comma.out, "id;cu;t\nA;2,5;5\nB;0,125;0,25\nC;<0,5;1\n");
}

// Delimiters, files without a header, short rows, chosen and helper columns, several --where,
// the real format.
TEST_F(LvrcalcCsv, LayoutOptions) {
    runner.Write("in.csv", "a,b\n1,2\n3,4\n5,6\n");
    runner.Write("in.tsv", "a\tb\n1\t2\n");
    runner.Write("semi.csv", "a;b\n1;2\n");
    runner.Write("bare.csv", "1,2\n3,4\n");
    runner.Write("ragged.csv", "a,b,c\n1,2\n3,4,5\n");
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{"--csv", "in.tsv", "--tsv", "--add", "c=a + b"}, "a\tb\tc\n1\t2\t3\n", ""},
        {{"--csv", "semi.csv"},
         "a;b\n1;2\n",
         "lvrcalc: semi.csv: the header reads as one column and holds ';'"},
        {{"--csv", "bare.csv", "--no-header", "--add", "s=c1 . c2"}, "1,2,12\n3,4,34\n", ""},
        {{"--csv", "ragged.csv", "--allow-ragged", "--add", "n=isnull(c)"},
         "a,b,c,n\n1,2,,true\n3,4,5,false\n",
         ""},
        {{"--csv", "in.csv", "--let", "s=a + b", "--add", "t=s * 10", "--select", "t,a"},
         "t,a\n30,1\n70,3\n110,5\n",
         ""},
        {{"--csv", "in.csv", "--add", "t=a / 4", "--drop", "b", "--where", "a > 1", "--where",
          "a < 5"},
         "a,t\n3,0.75\n",
         ""},
        {{"--csv", "in.csv", "--add", "t=a / 3", "--ofmt", "%.3f", "--select", "t"},
         "t\n0.333\n1.000\n1.667\n",
         ""},
        {{"--csv", "in.csv", "--add", "t=a * 0.228", "--select", "t"},
         "t\n0.228\n0.684\n1.1400000000000001\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CommandLine(c.args));
        const LvrcalcRun run = runner.Run(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_THAT(run.err, HasSubstr(c.err));
        }
    }
}

// The output of -j N is the output of -j 1, byte for byte, and so are the messages.
TEST_F(LvrcalcCsv, ThreadsGiveTheSameBytes) {
    std::string table = "id,cu,note\n";
    // The data makes threads merge both kinds of message. Every 97th cu is text. Elsewhere cu * 4
    // - 1 equals 4 * (i % 13), which is 0 for multiples of 13: id 26 has cu 0.25, and 0.25 * 4 - 1
    // = 0 makes the division fail.
    for (int i = 0; i < 30000; ++i) {
        table += std::to_string(i) + "," + (i % 97 == 0 ? "n/a" : std::to_string(i % 13) + ".25") +
                 ",\"n " + std::to_string(i) + "\"\n";
    }
    runner.Write("big.csv", table);
    const std::vector<std::string> job = {"--csv",    "big.csv",
                                          "--add",    "r=100 / (cu * 4 - 1)",
                                          "--add",    "l=id . \"-\" . note",
                                          "--where",  "id % 3 ne 1",
                                          "--summary"};
    std::vector<std::string> one = job;
    one.insert(one.end(), {"-j", "1"});
    const LvrcalcRun single = runner.Run(one);
    // Status 1 confirms that some rows did fail; without failures the comparison below would say
    // nothing about their order and count.
    EXPECT_EQ(single.status, 1);
    for (const char* threads : {"2", "7"}) {
        SCOPED_TRACE(threads);
        std::vector<std::string> many = job;
        many.insert(many.end(), {"-j", threads});
        const LvrcalcRun run = runner.Run(many);
        EXPECT_EQ(run.status, single.status);
        EXPECT_TRUE(run.out == single.out);
        EXPECT_EQ(run.err, single.err);
    }
}

// The file starts with the byte-order mark that spreadsheets write; it is not part of a name.
TEST_F(LvrcalcCsv, BracketedNamesReachColumnsThatAreNotIdentifiers) {
    // The byte-order mark is a literal of its own because a hex escape takes every hex digit that
    // follows: joined to the next literal, \xBF would swallow the C of Cu.
    runner.Write("in.csv",
                 "\xEF\xBB\xBF"
                 "Cu %,au g/t\n0.5,2\n");
    const LvrcalcRun run = runner.Run({"--csv", "in.csv", "--add", "sum=[Cu %] * 2 + [au g/t]"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Cu %,au g/t,sum\n0.5,2,3\n");
}

// A byte-order mark that arrives a byte at a time, as it may through a pipe, is still one.
TEST_F(LvrcalcCsv, ByteOrderMarkInPieces) {
    const std::string fifo = runner.Path("input");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading and writing, the FIFO opens at once; lvrcalc sees its end when this,
    // its only writer, is closed.
    const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const int pid = runner.Start({"--csv", "-", "--add", "b=[Cu %] * 2"}, fifo);
    for (const std::string piece : {"\xEF", "\xBB",
                                    "\xBF"
                                    "Cu %\n0.5\n"}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(write(writer, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    }
    close(writer);
    const LvrcalcRun run = runner.Wait(pid);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Cu %,b\n0.5,1\n");
}

// A bracketed name is written without its brackets, and later expressions reach it.
TEST_F(LvrcalcCsv, BracketedNewColumnIsNamedWithoutBrackets) {
    runner.Write("in.csv", "a\n1\n");
    const LvrcalcRun run =
        runner.Run({"--csv", "in.csv", "--add", "[z x]=a + 1", "--add", "[y=2]=[z x] * 2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "a,z x,y=2\n1,2,4\n");
}

// Several inputs are read as one table under the first one's header; gzip's, told by the
// bytes, are read through; what cannot be read on is named.
TEST_F(LvrcalcCsv, InputsAreOneTableAndTheOneThatFailsIsNamed) {
    runner.Write("in.csv", "a\n1\n");
    runner.Write("more.csv", "a\n2\n");
    runner.Write("other.csv", "b\n3\n");
    runner.Write("two.csv", "a,b\n1,2\n");
    runner.Write("bad.csv", "a,b\n3,4\n5\n");
    std::string gzip;
    lvrcalc::GzipDeflater deflater;
    deflater.Compress("a\n4\n", gzip);
    deflater.Finish(gzip);
    runner.Write("whole.gz", gzip);
    gzip.resize(gzip.size() / 2);
    runner.Write("in.csv.gz", gzip);
    const std::string cut = ": the gzip data ends early: the file is cut short\n";
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string err;
        std::string out;
    };
    const Case cases[] = {
        {{"--csv", "in.csv", "more.csv"}, "", 0, "", "a\n1\n2\n"},
        {{"--csv", "whole.gz", "in.csv"}, "", 0, "", "a\n4\n1\n"},
        {{"--csv", "in.csv", "--csv", "more.csv", "--csv", "-"}, "a\n3\n", 0, "", "a\n1\n2\n3\n"},
        {{"--csv", "in.csv", "a + 1"},
         "",
         2,
         "lvrcalc: with --csv, an expression goes with --add NAME=EXPR, --let NAME=EXPR, --set "
         "NAME=EXPR or --where EXPR: \"a + 1\" is none of them\n",
         ""},
        {{"--csv", "in.csv", "other.csv"},
         "",
         3,
         "lvrcalc: other.csv: its header is not that of in.csv; the inputs are read as one "
         "table, under one header\n",
         "a\n1\n"},
        // Rows count on through the inputs; lines are the input's own.
        {{"--csv", "two.csv", "bad.csv"},
         "",
         3,
         "lvrcalc: bad.csv: row 3 (line 3) has 1 fields, the header 2 (--allow-ragged reads the "
         "fields a row lacks as missing)\n",
         "a,b\n1,2\n3,4\n"},
        {{"--csv", "in.csv.gz"}, "", 3, "lvrcalc: in.csv.gz" + cut, ""},
        {{"--csv", "-"}, gzip, 3, "lvrcalc: -" + cut, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CommandLine(c.args));
        const LvrcalcRun run = runner.Run(c.args, c.input);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, c.out);
    }
}

TEST_F(LvrcalcCsv, AddedColumnsUseTheOnesBeforeThem) {
    runner.Write("in.csv", "a\n1\n2\n");
    const LvrcalcRun run = runner.Run({"--csv", "in.csv", "--add", "b=a + 1", "--add", "c=b * 10"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "a,b,c\n1,2,20\n2,3,30\n");
}

// --let, --add and --where run in the order given: a record that a --where drops reaches no
// later step, so nothing fails or is counted for it; a --where after a step reads its column.
TEST_F(LvrcalcCsv, StepsRunInTheOrderGiven) {
    runner.Write("d.csv", "x,y\n1,0\n2,2\n3,0\n6,3\n");
    struct Case {
        std::vector<std::string> steps;
        std::string out;
        std::string errors;  // the --errors file past its header
    };
    const Case cases[] = {
        {{"--where", "y != 0", "--add", "r=x/y"}, "x,y,r\n2,2,1\n6,3,2\n", ""},
        {{"--add", "r=x/y", "--where", "r > 1"},
         "x,y,r\n6,3,2\n",
         "1,2,--add r,division by zero\n3,4,--add r,division by zero\n"},
        {{"--let", "s=x + y", "--where", "s > 3", "--add", "t=s * 10", "--where", "t < 90"},
         "x,y,t\n2,2,40\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps[1]);
        std::vector<std::string> args = {"--csv", "d.csv", "--errors", "errors.csv", "--summary"};
        args.insert(args.end(), c.steps.begin(), c.steps.end());
        const LvrcalcRun run = runner.Run(args);
        EXPECT_EQ(run.status, c.errors.empty() ? 0 : 1) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(runner.Read("errors.csv"), "row,line,expression,reason\n" + c.errors);
        EXPECT_THAT(run.err, HasSubstr(c.errors.empty() ? " 0 failed\n" : " 2 failed\n"));
    }
}

// A step may read only the input and the steps before it; one that names a later step's column
// is refused at start, and says how to fix it.
TEST_F(LvrcalcCsv, StepsReadOnlyEarlierColumns) {
    runner.Write("in.csv", "a\n1\n2\n");
    const std::vector<std::string> cases[] = {
        {"--add", "b=c + 1", "--add", "c=a * 10"},
        {"--where", "c > 1", "--let", "c=a * 10"},
    };
    for (const std::vector<std::string>& steps : cases) {
        SCOPED_TRACE(steps[1]);
        std::vector<std::string> args = {"--csv", "in.csv", "-o", "out.csv"};
        args.insert(args.end(), steps.begin(), steps.end());
        const LvrcalcRun run = runner.Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_THAT(run.err, HasSubstr(": \"c\" is computed by a later step (" + steps[2] +
                                       " c); steps run in the order given"));
        EXPECT_FALSE(runner.Exists("out.csv"));
    }
}

TEST_F(LvrcalcCsv, WhereKeepsTheRowsItAccepts) {
    runner.Write("in.csv", "hole,cu\nA,0.2\nB,0.9\nC,\nD,1.5\n");
    // The condition reads the added column. A gives 0.4 and fails the first half; C has no cu,
    // which counts as 0 without being a failure; D gives 3 but is excluded by name. Only B, with
    // 1.8, is left.
    const LvrcalcRun run = runner.Run({"--csv", "in.csv", "--add", "twice=cu * 2", "--where",
                                       "twice > 1 && hole ne \"D\"", "--summary"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "hole,cu,twice\nB,0.9,1.8\n");
    // Rows that the condition rejects are missing from the written count but are not failures, so
    // the status stays 0.
    EXPECT_EQ(run.err, "lvrcalc: 4 rows read, 1 written, 0 failed\n");
}

TEST_F(LvrcalcCsv, StandardInputAndOutputFile) {
    const LvrcalcRun run =
        runner.Run({"--csv", "-", "--add", "b=a * a", "-o", "out.csv"}, "a\n3\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(runner.Read("out.csv"), "a,b\n3,9\n");
    // The exact list also shows that the run leaves no other file next to its output.
    EXPECT_EQ(runner.Files(), std::vector<std::string>{"out.csv"});
}

// A syntax error shows the expression with a caret where parsing stopped, and nothing is
// written.
TEST_F(LvrcalcCsv, SyntaxErrorShowsCaretAndWritesNothing) {
    runner.Write("in.csv", "a\n1\n");
    const LvrcalcRun run = runner.Run({"--csv", "in.csv", "--add", "b=a + / 2", "-o", "out.csv"});
    EXPECT_EQ(run.status, 2);
    // The caret sits under the slash: two blanks of indentation plus the four characters before
    // it.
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
    EXPECT_THAT(run.err,
                HasSubstr("lvrcalc: --add r: failed on 2 rows, the first row 2 (line 3): "));
    EXPECT_THAT(run.err, HasSubstr("2 rows failed to evaluate"));
}

TEST_F(LvrcalcFailingRow, ErrorsFileListsEachFailure) {
    const LvrcalcRun run =
        runner.Run({"--csv", "in.csv", "--add", "r=10 / a", "--errors", "errors.csv"});
    EXPECT_EQ(run.status, 1);
    // Unlike standard error, which names the first failing row and a count, the file has one
    // record for each failure; the next check finds row 4 as well.
    EXPECT_THAT(runner.Read("errors.csv"), ::testing::StartsWith("row,line,expression,reason\n"
                                                                 "2,3,--add r,division by zero\n"));
    EXPECT_THAT(runner.Read("errors.csv"), HasSubstr("\n4,5,--add r,"));
}

TEST_F(LvrcalcFailingRow, WhereThatFailsDropsTheRow) {
    // Row 1 goes because 10 / 5 = 2 is not above 3, rows 2 and 4 because the condition cannot be
    // evaluated. Only the latter make the status 1.
    const LvrcalcRun run = runner.Run({"--csv", "in.csv", "--where", "10 / a > 3"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "a\n2\n");
    EXPECT_THAT(run.err, HasSubstr("the first: row 2 (line 3), --where"));
}

TEST_F(LvrcalcFailingRow, StrictStopsAtTheFirstAndLeavesNoFile) {
    const LvrcalcRun run =
        runner.Run({"--csv", "in.csv", "--add", "r=10 / a", "--strict", "-o", "out.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("stopped at the first failure: row 2 (line 3), --add r"));
    // Row 1 evaluates well before row 2 stops the run, yet no partial out.csv is left behind.
    EXPECT_EQ(runner.Files(), std::vector<std::string>{"in.csv"});
}

// Every mistake of the user's gives one clear line, a non-zero status and no output file.
TEST_F(LvrcalcCsv, BadInputAndOptionsFailCleanly) {
    runner.Write("in.csv", "a,b\n1,2\n");
    runner.Write("short.csv", "a,b\n1,2\n3\n");
    runner.Write("quote.csv", "a,b\n1,\"open\n\n\n");
    runner.Write("stray.csv", "a,b\n1,2\n\"x\"y,3\n");
    runner.Write("long.csv", "a,b\n1,2,3\n");
    runner.Write("dotted.csv", "Au.ppb\n1\n");
    runner.Write("twice.csv", "a,a\n1,2\n");
    runner.Write("empty.csv", "");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"--csv", "missing.csv"}, 3, "lvrcalc: cannot open missing.csv: "},
        {{"--csv", "short.csv"},
         3,
         "lvrcalc: short.csv: row 2 (line 3) has 1 fields, the header 2"},
        {{"--csv", "long.csv", "--allow-ragged"}, 3, "row 1 (line 2) has 3 fields, the header 2"},
        {{"--csv", "quote.csv"},
         3,
         "lvrcalc: quote.csv: malformed CSV on line 2: a quoted field is not closed"},
        {{"--csv", "stray.csv"}, 3, "malformed CSV on line 3: text after the closing quote"},
        {{"--csv", "in.csv", "--add", "c=[Au.ppb"}, 2, "--add c: "},
        {{"--csv", "dotted.csv", "--add", "c=Au.ppb * 2"},
         2,
         "the column \"Au.ppb\" is written [Au.ppb]"},
        {{"--csv", "in.csv", "--add", "c=a ^ 2"}, 2, "^ is bitwise exclusive or"},
        {{"--csv", "in.csv", "--select", "z"}, 2, "--select: no column \"z\""},
        {{"--csv", "in.csv", "--ofmt", "%s"}, 2, "--ofmt"},
        {{"--csv", "in.csv", "--ofmt", "%.2147483647f"}, 2, "--ofmt: the width and the precision"},
        {{"--csv", "in.csv", "--delimiter", "ab"}, 2, "delimiter"},
        {{"--csv", "twice.csv"}, 3, "the header names column \"a\" twice\n"},
        {{"--csv", "empty.csv"}, 3, "lvrcalc: empty.csv: no header row\n"},
        {{"--csv", "in.csv", "--where", "c > 1"}, 2, "--where: unknown variable \"c\"\n"},
        {{"--csv", "in.csv", "--add", "a=b"},
         2,
         "--add a: a column or variable \"a\" exists already, and --add and --let only make new "
         "ones: --set a=EXPR replaces it in place, or give the new one another name\n"},
        {{"--csv", "in.csv", "--set", "c=b"},
         2,
         "--set c: no column \"c\" to replace (--add makes a new one)\n"},
        {{"--csv", "in.csv", "--add", "=b"}, 2, "--add =b: expected NAME=EXPR\n"},
        {{"--csv", "in.csv", "-D", "a=1"}, 2, "-D a: in.csv has a column of that name\n"},
        {{"--csv", "in.csv", "--bogus"}, 2, "--bogus"},
        {{"--where", "a > 1"}, 2, "--where requires --csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CommandLine(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "out.csv"});
        const LvrcalcRun run = runner.Run(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_FALSE(runner.Exists("out.csv"));
    }
}

}  // namespace
