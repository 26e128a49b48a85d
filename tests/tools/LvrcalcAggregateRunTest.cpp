// lvrcalc's aggregates, composites, interval checks and output options, run as a process: on
// hand-computed fixtures, against an independent computation in Python on a generated table,
// and at -j 1 and -j 7, which must give the same bytes.

#include "LvrcalcRunner.h"
#include "input/ByteSource.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

class LvrcalcAggregates : public ::testing::Test {
protected:
    // Runs args and expects success.
    std::string Output(const std::vector<std::string>& args) {
        const LvrcalcRun run = runner.Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }

    LvrcalcRunner runner;
};

// Holes in no order, not contiguous: A 0-1.5 cu 1 (density 2), 1.5-2.5 cu 2 (density 4,
// across 2), 2.5-3 cu missing, a gap from 3 to 5, 5-6 cu 4, 6-6.75 cu 3; B 10-13 cu 1.
const char* const kHoles =
    "hole_id,from,to,cu,density,lith\n"
    "A,5,6,4,1,ox\n"
    "B,10,13,1,2,fr\n"
    "A,1.5,2.5,2,4,ox\n"
    "A,0,1.5,1,2,fr\n"
    "A,6,6.75,3,1,fr\n"
    "A,2.5,3,n/a,1,ox\n";

TEST_F(LvrcalcAggregates, GroupsInOrderOfFirstAppearance) {
    runner.Write("holes.csv", kHoles);
    EXPECT_EQ(Output({"--csv",      "holes.csv",
                      "--group-by", "hole_id",
                      "--agg",      "n=count(cu)",
                      "--agg",      "m=mean(cu)",
                      "--agg",      "w=wmean(cu, to - from)",
                      "--agg",      "nm=count_missing(cu)",
                      "--agg",      "lo=min(cu)",
                      "--agg",      "hi=max(cu)",
                      "--agg",      "f=first(cu)",
                      "--agg",      "l=last(cu)",
                      "--agg",      "s=sum(to - from)",
                      "--agg",      "rows=count(lith)"}),
              "hole_id,n,m,w,nm,lo,hi,f,l,s,rows\n"
              // w = (4 * 1 + 2 * 1 + 1 * 1.5 + 3 * 0.75) / 4.25
              "A,4,2.5,2.2941176470588234,1,1,4,4,3,4.75,5\n"
              "B,1,1,1,0,1,1,1,1,3,1\n");
    // Two columns key a group; the steps run first, and a --where drops records from it.
    EXPECT_EQ(Output({"--csv", "holes.csv", "--where", "to - from >= 1", "--let",
                      "metal=cu * (to - from)", "--group-by", "lith,hole_id", "--agg",
                      "metal=sum(metal)", "--agg", "sd=stddev(cu)"}),
              "lith,hole_id,metal,sd\n"
              "ox,A,6,1.4142135623730951\n"
              "fr,B,3,\n"
              "fr,A,1.5,\n");
    // Without --group-by, one row for the whole table, also when no record is kept.
    EXPECT_EQ(Output({"--csv", "holes.csv", "--agg", "n=count(1)", "--agg", "len=sum(to - from)"}),
              "n,len\n6,7.75\n");
    EXPECT_EQ(Output({"--csv", "holes.csv", "--where", "from > 100", "--agg", "n=count(1)", "--agg",
                      "m=mean(cu)"}),
              "n,m\n0,\n");
}

// The hand-computed hole of the composite unit, through the whole program.
TEST_F(LvrcalcAggregates, CompositesOfHandComputedHoles) {
    runner.Write("holes.csv", kHoles);
    const std::vector<std::string> base = {
        "--csv", "holes.csv",   "--composite", "2",
        "--agg", "cu=mean(cu)", "--agg",       "cud=wmean(cu, density)",
        "--agg", "n=count(cu)", "--agg",       "nm=count_missing(cu)"};
    EXPECT_EQ(Output(base),
              "hole_id,from,to,covered,cu,cud,n,nm\n"
              "A,0,2,2,1.25,1.4,2,0\n"
              "A,2,4,1,2,2,1,1\n"
              "A,4,6,1,4,4,1,0\n"
              "B,10,12,2,1,1,1,0\n"
              "B,12,14,1,1,1,1,0\n");
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--min-coverage", "0.25", "--composite-start", "1"});
    EXPECT_EQ(Output(args),
              "hole_id,from,to,covered,cu,cud,n,nm\n"
              "A,1,3,2,1.6666666666666667,1.8,2,1\n"
              "A,5,7,1.75,3.5714285714285716,3.5714285714285716,2,0\n"
              "B,9,11,1,1,1,1,0\n"
              "B,11,13,2,1,1,1,0\n");
    // Other column names, and a function a composite does not offer.
    runner.Write("renamed.csv", "bhid,top,bottom,cu\nX,0,1,1\nX,1,2,3\n");
    EXPECT_EQ(Output({"--csv", "renamed.csv", "--composite", "2", "--hole", "bhid", "--from", "top",
                      "--to", "bottom", "--agg", "cu=mean(cu)"}),
              "bhid,top,bottom,covered,cu\nX,0,2,2,2\n");
    const LvrcalcRun sum =
        runner.Run({"--csv", "holes.csv", "--composite", "2", "--agg", "s=sum(cu)"});
    EXPECT_EQ(sum.status, 2);
    EXPECT_THAT(sum.err, HasSubstr("--agg s: a composite holds length-weighted values"));
}

TEST_F(LvrcalcAggregates, BadAggregatesAreRefusedAtStart) {
    runner.Write("holes.csv", kHoles);
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--agg", "cu=average(cu)"}, "no aggregate function average"},
        {{"--agg", "cu=mean(nothing)"}, "--agg cu: unknown variable \"nothing\""},
        {{"--agg", "n=count(1)", "--group-by", "nothing"}, "--group-by: no column \"nothing\""},
        {{"--composite", "0", "--agg", "n=count(1)"}, "--composite: the length"},
        {{"--composite", "1", "--min-coverage", "2"}, "--min-coverage"},
        {{"--composite", "1", "--hole", "nothing"}, "--hole: no column \"nothing\""},
        {{"--group-by", "lith"}, "--group-by requires --agg"},
        {{"--agg", "n=count(1)", "--select", "lith"}, "excludes"},
        {{"--where", "from != prev(to)", "--group-by", "hole_id", "--let", "x=1", "--agg",
          "n=count(x)", "--hole", "hole_id"},
         "excludes"},
    };
    for (const auto& [extra, message] : cases) {
        std::vector<std::string> args = {"--csv", "holes.csv"};
        args.insert(args.end(), extra.begin(), extra.end());
        SCOPED_TRACE(message);
        const LvrcalcRun run = runner.Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_THAT(run.err, HasSubstr(message));
        EXPECT_EQ(run.out, "");
    }
}

// A generated table of many blocks and batches: holes in runs that come back, missing grades,
// samples of uneven lengths with gaps and overlaps.
std::string GeneratedTable(int rows) {
    std::string table = "hole_id,from,to,cu,au,lith\n";
    std::uint64_t state = 88172645463325252ULL;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    double depth[12] = {};
    for (int i = 0; i < rows; ++i) {
        const auto hole = static_cast<int>((static_cast<std::uint64_t>(i) / 37 + next() % 3) % 12);
        const double from =
            depth[hole] + (next() % 10 == 0 ? 0.25 * static_cast<double>(next() % 9) : 0.0);
        const double to = from + 0.5 * static_cast<double>(1 + next() % 6);
        depth[hole] = next() % 17 == 0 ? to - 0.25 : to;
        std::ostringstream line;
        line << "H" << hole << "," << from << "," << to << ",";
        if (next() % 9 != 0) {
            line << static_cast<double>(next() % 100000) / 1000.0;
        }
        line << "," << (next() % 5 == 0 ? "n/a" : std::to_string(next() % 50)) << ","
             << (next() % 2 == 0 ? "ox" : "fr") << "\n";
        table += line.str();
    }
    return table;
}

// An independent computation: plain Python over the same table, the composites by their own
// overlap arithmetic, printed with repr (the shortest text, as lvrcalc writes reals).
const char* const kPython = R"PY(
import csv, math, sys
rows = list(csv.DictReader(open(sys.argv[1])))
def num(t):
    try:
        v = float(t)
        return v if math.isfinite(v) else None
    except ValueError:
        return None
groups = {}
for r in rows:
    g = groups.setdefault((r['lith'], r['hole_id']), [])
    g.append(r)
out = open(sys.argv[2], 'w')
out.write('lith,hole_id,n,cu,w\n')
for (lith, hole), rs in groups.items():
    cus = [num(r['cu']) for r in rs if num(r['cu']) is not None]
    pairs = [(num(r['cu']), num(r['au'])) for r in rs]
    pairs = [(c, a) for c, a in pairs if c is not None and a is not None]
    mean = repr(math.fsum(cus) / len(cus)) if cus else ''
    sw = math.fsum(a for c, a in pairs)
    w = repr(math.fsum(c * a for c, a in pairs) / sw) if pairs and sw != 0 else ''
    out.write('%s,%s,%d,%s,%s\n' % (lith, hole, len(cus), mean, w))
holes = {}
for r in rows:
    holes.setdefault(r['hole_id'], []).append(r)
comp = open(sys.argv[3], 'w')
comp.write('hole_id,from,to,covered,cu\n')
L = 2.0
for hole, rs in holes.items():
    start = min(float(r['from']) for r in rs)
    end = max(float(r['to']) for r in rs)
    n = math.ceil((end - start) / L)
    covered = [0.0] * n
    parts = [[] for i in range(n)]
    for r in rs:
        f, t = float(r['from']), float(r['to'])
        c = num(r['cu'])
        for i in range(max(0, int((f - start) // L) - 1), min(n, int((t - start) // L) + 2)):
            o = min(t, start + (i + 1) * L) - max(f, start + i * L)
            if o > 0:
                covered[i] += o
                if c is not None:
                    parts[i].append((c, o))
    for i in range(n):
        if covered[i] <= 0 or covered[i] < 0.5 * L:
            continue
        sw = math.fsum(o for c, o in parts[i])
        cu = repr(math.fsum(c * o for c, o in parts[i]) / sw) if parts[i] else ''
        comp.write('%s,%r,%r,%r,%s\n' % (hole, start + i * L, start + (i + 1) * L, covered[i], cu))
)PY";

// The fields of a CSV text without quotes, row by row.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ',');) {
            fields.push_back(field);
        }
        if (!line.empty() && line.back() == ',') {
            fields.emplace_back();
        }
        rows.push_back(fields);
    }
    return rows;
}

// The same rows, numbers within a few units in the last place (the sums run in another order).
void ExpectSameTable(const std::string& actual, const std::string& expected) {
    const auto a = Rows(actual);
    const auto e = Rows(expected);
    ASSERT_EQ(a.size(), e.size());
    for (std::size_t r = 0; r < a.size(); ++r) {
        ASSERT_EQ(a[r].size(), e[r].size()) << "row " << r;
        for (std::size_t f = 0; f < a[r].size(); ++f) {
            char* end = nullptr;
            const double x = std::strtod(a[r][f].c_str(), &end);
            const bool number = !a[r][f].empty() && *end == '\0';
            if (number && !e[r][f].empty()) {
                EXPECT_NEAR(x, std::strtod(e[r][f].c_str(), nullptr), 1e-12 * (1 + std::fabs(x)))
                    << "row " << r << " field " << f;
            } else {
                EXPECT_EQ(a[r][f], e[r][f]) << "row " << r << " field " << f;
            }
        }
    }
}

TEST_F(LvrcalcAggregates, AgreeWithPythonAndWithThemselvesAtAnyJ) {
    runner.Write("table.csv", GeneratedTable(30000));
    runner.Write("reference.py", kPython);
    const LvrcalcRun python = runner.RunThrough(
        {"sh", "-c", "python3 reference.py table.csv groups.csv composites.csv", "sh"}, {});
    ASSERT_EQ(python.status, 0) << python.err;
    const std::vector<std::string> groups = {
        "--csv",       "table.csv", "--group-by",  "lith,hole_id", "--agg",
        "n=count(cu)", "--agg",     "cu=mean(cu)", "--agg",        "w=wmean(cu, au)"};
    const std::vector<std::string> composites = {"--csv", "table.csv", "--composite",
                                                 "2",     "--agg",     "cu=mean(cu)"};
    for (const auto& [args, reference] :
         {std::make_pair(groups, "groups.csv"), std::make_pair(composites, "composites.csv")}) {
        SCOPED_TRACE(reference);
        std::vector<std::string> one = args;
        one.insert(one.end(), {"-j", "1"});
        std::vector<std::string> seven = args;
        seven.insert(seven.end(), {"-j", "7"});
        const std::string single = Output(one);
        EXPECT_TRUE(single == Output(seven)) << "-j 7 differs from -j 1";
        ExpectSameTable(single, runner.Read(reference));
    }
}

// The answers do not depend on where the input is cut into chunks (through a pipe, on how its
// bytes arrive): chunks of a few hundred bytes, of a few thousand and the shipped size, from a
// file and from a pipe, give the same bytes.
TEST_F(LvrcalcAggregates, SameBytesWhereverTheInputIsCut) {
    runner.Write("table.csv", GeneratedTable(6000));
    const std::vector<std::vector<std::string>> jobs = {
        {"--group-by", "lith,hole_id", "--agg", "cu=mean(cu)", "--agg", "s=sum(cu * 1.1)", "--agg",
         "sd=stddev(cu)", "--agg", "w=wmean(cu, au)"},
        {"--composite", "1.5", "--agg", "cu=mean(cu)", "--agg", "w=wmean(au, cu)"},
    };
    for (const std::vector<std::string>& job : jobs) {
        SCOPED_TRACE(job.front());
        std::vector<std::string> args = {"--csv", "table.csv"};
        args.insert(args.end(), job.begin(), job.end());
        const std::string shipped = Output(args);
        runner.UseProgram(LVRCALC_CHUNKS_PROGRAM);
        for (const char* bytes : {"333", "4093"}) {
            setenv("LVRCALC_TEST_CHUNK_BYTES", bytes, 1);
            std::vector<std::string> piped = args;
            piped[1] = "-";
            const LvrcalcRun run = runner.Run(piped, runner.Read("table.csv"));
            EXPECT_TRUE(Output(args) == shipped) << bytes;
            EXPECT_TRUE(run.out == shipped) << bytes << " " << run.err;
        }
        unsetenv("LVRCALC_TEST_CHUNK_BYTES");
        runner.UseProgram(LVRCALC_PROGRAM);
    }
}

// nr and prev(): the gaps and overlaps of a table, within each hole, across blocks, batches and
// threads. prev() is the record before in the input, also in a step after a --where that
// dropped it.
TEST_F(LvrcalcAggregates, PrevFindsGapsAndOverlapsWithinHoles) {
    runner.Write("holes.csv", kHoles);
    EXPECT_EQ(Output({"--csv", "holes.csv", "--hole", "hole_id", "--where", "from != prev(to)",
                      "--add", "n=nr", "--add", "gap=from - prev(to)"}),
              "hole_id,from,to,cu,density,lith,n,gap\n"
              "A,1.5,2.5,2,4,ox,3,-4.5\n"
              "A,0,1.5,1,2,fr,4,-2.5\n"
              "A,6,6.75,3,1,fr,5,4.5\n"
              "A,2.5,3,n/a,1,ox,6,-4.25\n");
    // Without --hole the record before is the table's; a call in a branch not taken keeps
    // its value all the same.
    EXPECT_EQ(Output({"--csv", "holes.csv", "--select", "hole_id", "--add",
                      "p=iif(nr > 4, prev(nr), 0)", "--select", "p"}),
              "hole_id,p\nA,0\nB,0\nA,0\nA,0\nA,4\nA,5\n");

    // Three holes taking turns, each contiguous but for a gap after every 1001st record.
    std::string table = "hole_id,from,to\n";
    std::string expected = "hole_id,from,to,n\n";
    double depth[3] = {0, 0, 0};
    bool gap[3] = {false, false, false};
    for (int i = 1; i <= 20000; ++i) {
        const int hole = i % 3;
        std::ostringstream line;
        line << "H" << hole << "," << depth[hole] << "," << depth[hole] + 1;
        table += line.str() + "\n";
        if (gap[hole]) {
            expected += line.str() + "," + std::to_string(i) + "\n";
        }
        depth[hole] += i % 1001 == 0 ? 1.5 : 1.0;
        gap[hole] = i % 1001 == 0;
    }
    runner.Write("long.csv", table);
    const std::vector<std::string> args = {"--csv",   "long.csv",         "--hole", "hole_id",
                                           "--where", "from != prev(to)", "--add",  "n=nr"};
    std::vector<std::string> seven = args;
    seven.insert(seven.end(), {"-j", "7"});
    const std::string single = Output(args);
    EXPECT_EQ(single, Output(seven));
    EXPECT_EQ(single, expected);
}

TEST_F(LvrcalcAggregates, SetReplacesAColumnInPlace) {
    runner.Write("holes.csv", kHoles);
    EXPECT_EQ(Output({"--csv", "holes.csv", "--head", "3", "--set", "cu=cu * 10000", "--set",
                      "lith=lith . \"!\"", "--add", "twice=cu * 2"}),
              "hole_id,from,to,cu,density,lith,twice\n"
              "A,5,6,40000,1,ox!,80000\n"
              "B,10,13,10000,2,fr!,20000\n"
              "A,1.5,2.5,20000,4,ox!,40000\n");
}

TEST_F(LvrcalcAggregates, OutputFormats) {
    runner.Write("holes.csv", kHoles);
    EXPECT_EQ(Output({"--csv", "holes.csv", "--head", "2", "--otsv", "--add", "z=lith . \"\\t\""}),
              "hole_id\tfrom\tto\tcu\tdensity\tlith\tz\n"
              "A\t5\t6\t4\t1\tox\t\"ox\t\"\n"
              "B\t10\t13\t1\t2\tfr\t\"fr\t\"\n");
    EXPECT_EQ(Output({"--csv", "holes.csv", "--head", "1", "--odelimiter", ";", "--select",
                      "hole_id,cu"}),
              "hole_id;cu\nA;4\n");
    // JSON lines: numbers as numbers, missing as null, text escaped; read back by a JSON
    // library.
    const std::string lines = Output({"--csv", "holes.csv", "--ojsonl", "--add", "big=cu > 2",
                                      "--add", "q=lith . \"\\\"\\n\"", "--where", "from >= 2.5"});
    std::istringstream in(lines);
    std::vector<nlohmann::json> objects;
    for (std::string line; std::getline(in, line);) {
        objects.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]["hole_id"], "A");
    EXPECT_EQ(objects[0]["cu"], 4);
    EXPECT_EQ(objects[0]["big"], true);
    EXPECT_EQ(objects[0]["q"], "ox\"\n");
    EXPECT_EQ(objects[1]["to"], 13);
    EXPECT_TRUE(objects[3]["cu"].is_null());
    EXPECT_TRUE(objects[3]["big"].is_null());
    EXPECT_EQ(
        Output({"--csv", "holes.csv", "--group-by", "lith", "--agg", "m=mean(cu)", "--ojsonl"}),
        "{\"lith\":\"ox\",\"m\":3}\n{\"lith\":\"fr\",\"m\":1.6666666666666667}\n");

    // -o FILE.gz is gzip's; read back, it is the text.
    ASSERT_EQ(Output({"--csv", "holes.csv", "--add", "z=nr", "-o", "out.csv.gz"}), "");
    const int fd = open(runner.Path("out.csv.gz").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    lvrcalc::ByteSource source(fd, "out.csv.gz");
    std::string text(4096, '\0');
    const long got = source.Read(text.data(), text.size());
    close(fd);
    EXPECT_TRUE(source.compressed());
    ASSERT_GT(got, 0);
    text.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(text, Output({"--csv", "holes.csv", "--add", "z=nr"}));
}

// The man page's source and the completion both know the new options.
TEST_F(LvrcalcAggregates, HelpAndCompletionKnowTheOptions) {
    const LvrcalcRun help = runner.Run({"--help"});
    for (const char* option :
         {"--group-by", "--agg", "--composite", "--composite-start", "--min-coverage", "--hole",
          "--set", "--head", "--odelimiter", "--otsv", "--ojsonl", "prev(x)", "nr"}) {
        EXPECT_THAT(help.out, HasSubstr(option));
    }
    runner.Write("holes.csv", kHoles);
    const std::string script =
        std::string(". '") + LVRCALC_SOURCE_DIR +
        "/tools/lvrcalc/lvrcalc-completion.bash'; lvrcalc() { \"$0\" \"$@\"; }; "
        "COMP_WORDS=(\"$0\" --csv holes.csv --group-by hole_id,l); COMP_CWORD=4; _lvrcalc; "
        "echo \"${COMPREPLY[*]}\"; COMP_WORDS=(\"$0\" --comp); COMP_CWORD=1; _lvrcalc; "
        "echo \"${COMPREPLY[*]}\"";
    const LvrcalcRun completion = runner.RunThrough({"bash", "-c", script}, {});
    EXPECT_EQ(completion.out, "hole_id,lith\n--composite --composite-start\n") << completion.err;
}

}  // namespace
