// lvrcalc evaluates numeric expressions over blocks of records by compiled programs; the walker
// alone (the test build lvrcalc_walker) is what it must match byte for byte: output, standard
// error, the --errors file and the exit status. The jobs are the README's, over the
// shipped table, and the expressions of the fuzz corpus, over a table whose fields mix ints,
// reals and texts of every kind, in blocks of one type and in mixed blocks.

#include "LvrcalcRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    LvrcalcRun run;
    std::string errors;
};

bool operator==(const Outcome& a, const Outcome& b) {
    return a.run.status == b.run.status && a.run.out == b.run.out && a.run.err == b.run.err &&
           a.errors == b.errors;
}

// Runs args with the compiled programs and with the walker alone; each run writes errors.csv.
void ExpectSameBothWays(LvrcalcRunner& runner, std::vector<std::string> args) {
    args.insert(args.end(), {"--errors", "errors.csv"});
    const auto once = [&](bool walker) {
        runner.UseProgram(walker ? LVRCALC_WALKER_PROGRAM : LVRCALC_PROGRAM);
        return Outcome{runner.Run(args), runner.Read("errors.csv")};
    };
    const Outcome programs = once(false);
    const Outcome walker = once(true);
    EXPECT_TRUE(programs == walker)
        << "status " << programs.run.status << " / " << walker.run.status << "\n--- programs\n"
        << programs.run.out.substr(0, 2000) << programs.run.err << programs.errors << "--- walker\n"
        << walker.run.out.substr(0, 2000) << walker.run.err << walker.errors;
}

std::string SourceFile(const std::string& path) {
    std::ifstream in(std::string(LVRCALC_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::vector<std::string> kReadmeJobs[] = {
    {"--add", "length=to - from", "--add", "metres_cu=length * cu_pct", "--where",
     "lithology ne \"overburden\""},
    {"--add", "length=to - from", "--add", "cueq=format(cu_pct + 0.6 * coalesce(au_gpt, 0), 3)",
     "--add", "class=iif(isnull(cueq), \"no assay\", iif(cueq >= 0.5, \"ore\", \"waste\"))",
     "--add", "label=hole_id . \" \" . format(from, 1) . \"-\" . format(to, 1) . \" m\"", "--where",
     "lithology ne \"overburden\"", "--summary"},
    {"--add", "eq=cu_pct + 0.6 * au_gpt", "--let", "t=density * (to - from)", "--add",
     "tonnes=t * 2", "--add", "rich=eq > 1", "--add", "n=integer(to) % 3", "--where",
     "rich || tonnes > 10", "--ofmt", "%.3f", "-j", "3"},
    {"--add", "ratio=cu_pct / (au_gpt - 0.14)", "--add", "lg=log(au_gpt)", "--where",
     "sqrt(cu_pct - 0.3) < 1", "--summary"},
    {"--add", "ratio=cu_pct / (au_gpt - 0.14)", "--strict"},
    {"--add", "x=cu_pct * 2 + to", "--add", "y=x > 1", "--decimal-comma", "--null", "0.0"},
    {"--add", "w=-D_weight * (to - from)", "-D", "D_weight=2", "--drop", "density"},
    // The aggregates evaluate their expressions as steps, on both paths.
    {"--where", "lithology ne \"overburden\"", "--group-by", "lithology,hole_id", "--agg",
     "n=count(cu_pct)", "--agg", "cu=wmean(cu_pct, to - from)", "--agg", "sd=stddev(au_gpt * 2)",
     "--agg", "nm=count_missing(cu_pct / (au_gpt - 0.14))", "--agg", "hi=max(nr)", "-j", "3"},
    {"--let", "cueq=cu_pct + 0.6 * coalesce(au_gpt, 0)", "--composite", "5", "--agg",
     "cueq=mean(cueq)", "--agg", "cut=wmean(cu_pct, density)", "--agg", "n=count(au_gpt)",
     "--min-coverage", "0.3"},
    {"--set", "cu_pct=cu_pct * 10000", "--set", "lithology=lithology . \"-\" . nr", "--add",
     "ppm2=cu_pct * 2", "--head", "3000"},
};

TEST(LvrcalcColumnPath, ReadmeJobsMatchTheWalker) {
    LvrcalcRunner runner;
    const std::string table = std::string(LVRCALC_SOURCE_DIR) + "/examples/assays.csv";
    for (const std::vector<std::string>& job : kReadmeJobs) {
        SCOPED_TRACE(job[1]);
        std::vector<std::string> args = {"--csv", table};
        args.insert(args.end(), job.begin(), job.end());
        ExpectSameBothWays(runner, args);
    }
}

// A record of the wrong shape in the second block: the run stops there, or with --allow-ragged
// reads the missing field as null, in the middle of a block of numbers.
TEST(LvrcalcColumnPath, MisshapenRecordsMatchTheWalker) {
    LvrcalcRunner runner;
    for (const std::string& odd : {std::string("1,2,3"), std::string("7")}) {
        SCOPED_TRACE(odd);
        std::string table = "a,b\n";
        for (int row = 0; row < 400; ++row) {
            table += row == 300 ? odd : std::to_string(row) + "," + std::to_string(row % 7);
            table += "\n";
        }
        runner.Write("odd.csv", table);
        ExpectSameBothWays(runner, {"--csv", "odd.csv", "--add", "q=a / (b - 5)", "--where",
                                    "q < 50", "--allow-ragged"});
    }
}

// Missing values in blocks that programs run over: empty fields, text and limits in columns of
// numbers, here and there and in runs, read directly, through computed columns and after a
// --where, by every reading of them.
TEST(LvrcalcColumnPath, MissingValueJobsMatchTheWalker) {
    LvrcalcRunner runner;
    std::string table = "n,a,b,t\n";
    const char* marks[] = {"", "n/a", "<0.5", ">9", "-"};
    for (int row = 0; row < 900; ++row) {
        const bool run = row >= 300 && row < 340;
        const std::string a = run || row % 11 == 0 ? marks[row % 5] : std::to_string(row % 9);
        const std::string b = row % 7 == 3 ? marks[row % 5] : std::to_string(row % 13) + ".5";
        const std::string t = row % 17 == 0 ? "" : "t" + std::to_string(row % 4);
        table += std::to_string(row) + "," + a + "," + b + "," + t + "\n";
    }
    runner.Write("missing.csv", table);
    const std::vector<std::string> jobs[] = {
        {"--add", "r=a * b", "--add", "s=r + 1", "--add", "u=r > 20"},
        {"--where", "a != 3", "--add", "q=b / a", "--where", "q < 2", "--add", "w=q * 2"},
        {"--add", "c=coalesce(a, b, -1) * 2", "--add", "z=isnull(a) + isnumber(b)"},
        {"--add", "k=iif(isnull(b), 0, b) + a", "--add", "l=t . b"},
        {"--bdl", "half", "--odl", "value", "--add", "r=a * b", "--where", "r >= 4"},
        {"--missing-as-zero", "--add", "r=a * b", "--add", "s=r / a"},
    };
    for (const std::vector<std::string>& job : jobs) {
        SCOPED_TRACE(job[1]);
        for (const char* threads : {"1", "3"}) {
            std::vector<std::string> args = {"--csv", "missing.csv", "--summary", "-j", threads};
            args.insert(args.end(), job.begin(), job.end());
            ExpectSameBothWays(runner, args);
        }
    }
}

// Every name the corpus's expressions use is a column. The first block's fields are numbers
// alone, each column of one type, so that programs run there; the next one mixes in every other
// kind of field now and then, and from row 512 on every field is one of those, each kind meeting
// each in some record.
const std::vector<std::string> kNames = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "m",
                                         "n", "p", "q", "s", "t", "u", "v", "w", "x", "y", "z"};
const std::vector<std::string> kInts = {"0", "7", "-3", "2147483647", "-2147483648", "1", "31"};
const std::vector<std::string> kReals = {"0.5", "-2.25",   "1e+300", "5e-324",
                                         "0.1", "57.1745", "-0",     "1e-300"};
const std::vector<std::string> kOthers = {"",      "nan",   "inf",     "-inf",  "abc",
                                          "2.50",  "007",   "\" 3 \"", "12abc", "1e999",
                                          "1e300", "false", "-0.0",    "-nan"};

std::string MixedTable() {
    std::string table;
    for (std::size_t k = 0; k < kNames.size(); ++k) {
        table += (k == 0 ? "" : ",") + kNames[k];
    }
    table += "\n";
    for (std::size_t row = 0; row < 700; ++row) {
        for (std::size_t k = 0; k < kNames.size(); ++k) {
            const std::size_t pick = row * (2 * k + 3) + k;
            std::string field =
                k % 2 == 0 ? kInts[pick % kInts.size()] : kReals[pick % kReals.size()];
            if (row >= 256 && (row >= 512 || (row + k) % 5 == 0)) {
                field = kOthers[(row >= 512 ? row * (k + 1) : pick) % kOthers.size()];
            }
            table += (k == 0 ? "" : ",") + field;
        }
        table += "\n";
    }
    return table;
}

// Besides the corpus: numeric functions over fields of every kind, results of each type, and
// failures in every record of a block.
const std::vector<std::string> kMoreExpressions = {
    "sqrt(a) + log(b) + exp(c) + log10(d) - -e + +f + x ** 2 % 7",
    "iif(a > b, a, c) + (a < b) + cmp(a, c)",
    "iif(a > 0, a, c)",
    "a & c | e",
    "a / (c - c)",
    "b * 1e308 * 10",
    "a + (c - c) + d * (e - e)",
    "integer(b) + real(d) + (b == d)",
};

// Those, and the expression of each fuzz input (its text up to the first NUL) but those that
// read the clocks.
std::vector<std::string> ComparedExpressions() {
    std::vector<std::string> expressions = kMoreExpressions;
    for (const char* folder : {"fuzz/corpus/program", "fuzz/corpus/parse", "fuzz/corpus/eval"}) {
        const std::filesystem::path path = std::filesystem::path(LVRCALC_SOURCE_DIR) / folder;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            const std::string input = SourceFile(folder + ("/" + entry.path().filename().string()));
            const std::string expression = input.substr(0, input.find('\0'));
            // The clocks read otherwise from one run to the next.
            if (expression.find("time()") == std::string::npos) {
                expressions.push_back(expression);
            }
        }
    }
    return expressions;
}

TEST(LvrcalcColumnPath, CorpusExpressionsMatchTheWalker) {
    LvrcalcRunner runner;
    runner.Write("mixed.csv", MixedTable());
    for (const std::string& expression : ComparedExpressions()) {
        SCOPED_TRACE(expression);
        ExpectSameBothWays(runner, {"--csv", "mixed.csv", "--allow-xor", "--add", "r=" + expression,
                                    "--add", "twice=r * 2", "--add", "held=r > 0", "-j", "1"});
        ExpectSameBothWays(runner, {"--csv", "mixed.csv", "--allow-xor", "--where", expression,
                                    "--select", "a", "-j", "3"});
    }
}

}  // namespace
