// Compiled programs against the tree walker: for each expression and record, EvalRecord and
// EvalColumns must give ExprEvalReal's success, value bits and reports. The host keeps its
// variables in columns and answers the hooks from the same columns, at the record that Seek or
// the test sets, so that the walker and the program read the same values.

#include "LVRUTLCommon/expression/LVRUTLExprProgram.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprFunctionTable.h"
#include "expression/ExprEvalTestSupport.h"
#include "support/NativeCode.h"
#include "support/ParseOrFail.h"
#include "support/ScopedReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using LVR = LVRUTLExpression;
using Program = LVRUTLExprProgram;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Columns a, b, c (reals), i (int), f (bool); s is a text that no column holds.
class ColumnHost {
public:
    // The name is matched with strcmp, and a column's index in this list serves as its number
    // everywhere: for Find, for the binder, and for the arrays handed to EvalRecord and
    // EvalColumns.
    struct Column {
        const char* name;
        LVRUTL_EXPR_TYPE type;
        std::vector<double> values;
    };

    // The hooks and the binder capture nothing. They reach the host through the ctx pointer they
    // are given, so every call must pass the ctx() of this same host.
    ColumnHost() {
        // s passes although no column holds it, so that texts with a string variable parse. A name
        // that is neither s nor a column is turned down here.
        hooks_.VariableNameValidate = [](void* ctx, const char* name) {
            return Self(ctx).Find(name) >= 0 || std::strcmp(name, "s") == 0;
        };
        // A name without a column is given the string type; validation lets only s come here that
        // way. The type is read at each call, so a test can change a column's type before it
        // parses.
        hooks_.VariableType = [](void* ctx, const char* name, void**) {
            const int column = Self(ctx).Find(name);
            return column < 0 ? LVRUTL_TYPE_STRING
                              : Self(ctx).columns[static_cast<std::size_t>(column)].type;
        };
        hooks_.VariableEval = [](void* ctx, const char* name, void**, LVRUTLExprValue** chain) {
            return Self(ctx).Value(name, chain);
        };
        // Returns the column's index, or kNotBound in two cases: the name is s, or bindColumns is
        // off. The second makes even the numeric variables go through the hooks.
        binder.Column = [](void* ctx, const char* name) {
            const int column = Self(ctx).Find(name);
            return column >= 0 && Self(ctx).bindColumns ? column : Program::kNotBound;
        };
        // Moves the record that VariableEval answers from. The column path needs this because no
        // test code sets the record while EvalColumns runs.
        binder.Seek = [](void* ctx, std::size_t i) { Self(ctx).record = i; };
    }

    LVRUTL_EXPR_HOOKS* hooks() { return &hooks_; }
    // The host's own address is the context, so the host has to stay in place for as long as a
    // state or a hook call uses it.
    void* ctx() { return this; }

    // Every column the same length: the records.
    void SetRecords(const std::vector<std::vector<double>>& records) {
        // The old values are dropped first, so record r of the argument is always element r of
        // each column.
        for (Column& column : columns)
            column.values.clear();
        for (const std::vector<double>& values : records) {
            // A record may be shorter than the list of columns; the rest is filled with 1.0. For
            // example {x, y, z} sets a, b and c and leaves i and f at 1.0.
            for (std::size_t k = 0; k < columns.size(); ++k)
                columns[k].values.push_back(k < values.size() ? values[k] : 1.0);
        }
    }
    // The first column speaks for all of them, since SetRecords gives every column the same
    // length.
    std::size_t Records() const { return columns[0].values.size(); }
    // The pointers lead into the columns' own storage, in column order. Another SetRecords can
    // move that storage, so they must be fetched again after it.
    std::vector<const double*> ColumnPointers() const {
        std::vector<const double*> pointers;
        for (const Column& column : columns)
            pointers.push_back(column.values.data());
        return pointers;
    }
    // Builds one record as a row in column order, which is the layout EvalRecord reads.
    std::vector<double> Values(std::size_t r) const {
        std::vector<double> values;
        for (const Column& column : columns)
            values.push_back(column.values[r]);
        return values;
    }

    // The order here is the order of values within a record. EdgeRecords, for instance, gives its
    // fourth value to i and its fifth to f.
    std::vector<Column> columns = {{"a", LVRUTL_TYPE_REAL, {}},
                                   {"b", LVRUTL_TYPE_REAL, {}},
                                   {"c", LVRUTL_TYPE_REAL, {}},
                                   {"i", LVRUTL_TYPE_INT, {}},
                                   {"f", LVRUTL_TYPE_BOOL, {}}};
    LVRUTL_EXPR_BINDER binder;
    // Read when the program is compiled, so it has to be set before Compile.
    bool bindColumns = true;
    // The record the hooks answer from. It is set by hand around the walker and EvalRecord, and by
    // Seek during EvalColumns.
    std::size_t record = 0;

private:
    static ColumnHost& Self(void* ctx) { return *static_cast<ColumnHost*>(ctx); }

    // A linear search by text that gives the column's index, or -1 for a name that no column
    // holds.
    int Find(const char* name) const {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (std::strcmp(columns[k].name, name) == 0)
                return static_cast<int>(k);
        }
        return -1;
    }

    // The column's value as a value of its type, as the program reads a bound column.
    LVRUTLExprValue* Value(const char* name, LVRUTLExprValue** chain) const {
        const int column = Find(name);
        // The text for s changes with the record, for example s12 at record 12, so a value read at
        // the wrong record shows up as a different string.
        if (column < 0)
            return LVR::ExprValueNewString(ZURUnicodeString(("s" + std::to_string(record)).c_str()),
                                           chain);
        const Column& held = columns[static_cast<std::size_t>(column)];
        // Columns store doubles whatever their type. The value is first made as a real and then
        // converted by the library's own int and bool readings, so the test has no rounding or
        // truth rule of its own.
        LVRUTLExprValue* real = LVR::ExprValueNewReal(held.values[record], chain);
        LVRUTLExprValue* typed = nullptr;
        switch (held.type) {
            case LVRUTL_TYPE_INT:
                typed = LVR::ExprValueNewInt(LVR::ExprValueInt(real), chain);
                break;
            case LVRUTL_TYPE_BOOL:
                typed = LVR::ExprValueNewBool(LVR::ExprValueBool(real), chain);
                break;
            default:
                return real;
        }
        // Only the int and bool cases get here: the real was a stepping stone and is given back to
        // the chain. For a real column it is the result itself and was returned above.
        LVR::ExprValueDelete(real, chain);
        return typed;
    }

    LVRUTL_EXPR_HOOKS hooks_;
};

// One evaluation as the tests see it: success, value and the reports raised. The value starts at
// -1.0 and counts only when ok is true.
struct Outcome {
    bool ok;
    double value;
    std::vector<std::string> reports;
};

// Comparing bytes tells 0.0 from -0.0, which == would not. Two NaNs count as equal whatever their
// payload, so only the fact of being NaN has to agree.
bool SameBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0 || (std::isnan(x) && std::isnan(y));
}

void ExpectSame(const Outcome& got, const Outcome& want, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(got.ok, want.ok);
    // After a failure the value carries no meaning, so it is compared only when both sides
    // succeeded. Success and reports are compared in every case.
    if (got.ok && want.ok) {
        EXPECT_TRUE(SameBits(got.value, want.value)) << got.value << " vs " << want.value;
    }
    EXPECT_EQ(got.reports, want.reports);
}

// The walker's outcome on every record, in order.
std::vector<Outcome> WalkerOutcomes(ColumnHost& host, LVRUTL_EXPR* tree) {
    std::vector<Outcome> outcomes;
    // One chain serves all the records and is cleaned up once after the loop; the outcomes keep
    // plain doubles and strings, so nothing in them depends on it.
    LVRUTLExprValue* chain = nullptr;
    for (std::size_t r = 0; r < host.Records(); ++r) {
        host.record = r;
        // A fresh scope for each record keeps its reports apart from those of the other records.
        // They must be copied out before the scope ends.
        lvrutltest::ScopedReports reports;
        Outcome outcome{false, -1.0, {}};
        outcome.ok = LVR::ExprEvalReal(host.hooks(), host.ctx(), tree, &outcome.value, &chain);
        outcome.reports = reports.Subjects();
        outcomes.push_back(outcome);
    }
    LVR::ExprCleanup(&chain);
    return outcomes;
}

// The program against the walker on every record of the host, one record at a time and over
// the columns.
void ExpectSameAsWalker(ColumnHost& host, LVRUTL_EXPR* tree, const Program& program) {
    const std::vector<Outcome> want = WalkerOutcomes(host, tree);
    // The same state runs through every record and then through the column path, so anything a
    // failed record left behind in it would disturb a later comparison.
    LVRUTLExprProgramState state(program, host.ctx());
    for (std::size_t r = 0; r < host.Records(); ++r) {
        // Set by hand because a program that calls the walker reads its variables through the
        // hooks, while bound columns come from the array passed in.
        host.record = r;
        const std::vector<double> record = host.Values(r);
        lvrutltest::ScopedReports reports;
        Outcome got{false, -1.0, {}};
        got.ok = program.EvalRecord(state, record.data(), &got.value);
        got.reports = reports.Subjects();
        ExpectSame(got, want[r], "record " + std::to_string(r) + " alone");
    }
    const std::size_t n = host.Records();
    // Filled with -1.0 so that the check below can see that a failed record leaves its output slot
    // untouched.
    std::vector<double> out(n, -1.0);
    // A plain bool array, because std::vector<bool> has no bool storage to point to. Its elements
    // start uninitialized, so EvalColumns has to set the flag of every record, successes included.
    std::unique_ptr<bool[]> failed(new bool[n]);
    // One scope spans the whole column run, so its reports must equal the walker's reports of all
    // records joined in record order.
    lvrutltest::ScopedReports reports;
    const std::size_t failures =
        program.EvalColumns(state, host.ColumnPointers().data(), n, out.data(), failed.get());
    std::vector<std::string> wantReports;
    std::size_t wantFailures = 0;
    for (std::size_t r = 0; r < n; ++r) {
        SCOPED_TRACE("record " + std::to_string(r) + " of the columns");
        EXPECT_EQ(!failed[r], want[r].ok);
        EXPECT_TRUE(SameBits(out[r], want[r].ok ? want[r].value : -1.0)) << out[r];
        wantReports.insert(wantReports.end(), want[r].reports.begin(), want[r].reports.end());
        wantFailures += want[r].ok ? 0u : 1u;
    }
    EXPECT_EQ(failures, wantFailures);
    EXPECT_EQ(reports.Subjects(), wantReports);
}

// Records with the edge values in every column, a column at a time.
std::vector<std::vector<double>> EdgeRecords() {
    // Both zeros, both infinities, NaN, values near the largest double, the smallest subnormal
    // 4.9e-324, and 2147483648.0, which is one past the largest 32-bit signed int.
    const double edges[] = {0.0,  -0.0,     1.0,          -1.0,   2.5,   -2.5,
                            0.5,  3.0,      1e308,        -1e308, kInf,  -kInf,
                            kNaN, 4.9e-324, 2147483648.0, -7.25,  100.0, 57.1745};
    std::vector<std::vector<double>> records;
    for (double x : edges) {
        // Each pair goes in both ways round, so 18 edges by 6 partners by 2 gives 216 records.
        // With x = 2.5 and y = 2.0 these are {2.5, 2, -0.5, 2.5, 2} and {2, 2.5, 2.5, 2, 2.5}.
        for (double y : {0.0, 2.0, -3.0, kNaN, kInf, 0.25}) {
            records.push_back({x, y, y - x, x, y});
            records.push_back({y, x, x, y, x});
        }
    }
    return records;
}

// An expression and whether its compiled program is expected to hand any part of the work to the
// walker. The flag speaks for the whole program, not for a single operator.
struct Case {
    const char* text;
    bool callsWalker;
};

// text compiled with the host's binder, against the walker on the host's records: as machine
// code where the build has it (every program that calls no walker), and for the record
// executor.
void ExpectCompiledAsTheWalker(ColumnHost& host, const Case& c) {
    SCOPED_TRACE(c.text);
    LVRUTL_EXPR* tree = lvrutltest::ParseOrFail(host.hooks(), host.ctx(), c.text);
    for (const bool native : {true, false}) {
        SCOPED_TRACE(native ? "native code on" : "native code off");
        const lvrutltest::ScopedNativeCode setting(native);
        std::string why;
        std::unique_ptr<Program> program =
            Program::Compile(host.hooks(), host.ctx(), tree, host.binder, &why);
        ASSERT_NE(program, nullptr) << why;
        EXPECT_EQ(program->CallsWalker(), c.callsWalker);
        EXPECT_EQ(program->RunsNativeCode(),
                  native && lvrutltest::kNativeCodeBuilt && !c.callsWalker);
        ExpectSameAsWalker(host, tree, *program);
    }
    LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
}

void RunCases(const std::vector<Case>& cases) {
    ColumnHost host;
    host.SetRecords(EdgeRecords());
    for (const Case& c : cases)
        ExpectCompiledAsTheWalker(host, c);
}

TEST(ExprProgram, EveryNumericFormAnswersAsTheWalker) {
    // The flag is false throughout, so a form that fell back to the walker would fail the test
    // even with correct values. The case with strlen(s) qualifies because its constant condition 1
    // discards the branch that holds the string.
    RunCases({
        {"a + b", false},
        {"a + b * 2.5 - c / 4", false},
        {"add(a)", false},
        {"mul(a, b, c, i)", false},
        {"max(a, 2) * 3", false},
        {"min(a, b, c)", false},
        {"max(f, i, a)", false},
        {"a / b", false},
        {"a % b", false},
        {"a ** b", false},
        {"-a", false},
        {"abs(a) + sign(a, b)", false},
        {"sqrt(a) + sin(b) * cos(a) + tan(c)", false},
        {"asin(a) + acos(b) + atan(c) + atan2(a, b) + atan2d(b, a)", false},
        {"sind(a) + cosd(b) + tand(c) + asind(a) + acosd(b) + atand(c)", false},
        {"exp(a) + exp2(b) + exp10(c)", false},
        {"log(a) + log2(b) + log10(c)", false},
        {"int(a) + frac(b) + floor(c) + ceil(a) + nint(b)", false},
        {"rtod(a) + dtor(b) + rtog(a) + gtor(b) + gtod(c) + dtog(a)", false},
        {"degtodms(a) + dmstodeg(b)", false},
        {"cut(a, b, c) + cutlo(a, b) + cuthi(b, c) + scale(a, b, c)", false},
        {"real(i) + integer(a) + integer(f)", false},
        {"a < b", false},
        {"(a > b) + (a <= b) * 2 + (a >= c) * 4 + (a == b) * 8 + (a != b) * 16", false},
        {"cmp(a, b) + cmp(i, f)", false},
        {"!a + !f", false},
        {"a && b", false},
        {"a || b", false},
        {"a ^^ b", false},
        {"~i + (i << 3) + (i >> b) + shiftl(i, -2)", false},
        {"(i & 5) + (i | a) + bitxor(i, b)", false},
        {"iif(a > b, a * 2, b - 1)", false},
        {"iif(f, i, 2)", false},
        {"iif(f, i, a)", false},
        {"iif(a, b < c, f)", false},
        {"f + i + a", false},
        {"pi() * a + e()", false},
        // Folded: no instruction is left for these constants.
        {"2 * 3 + a", false},
        {"sqrt(4) + strlen('abc') + a", false},
        {"iif(1, a, strlen(s) + b)", false},
        {"0 && a / 0", false},
        {"1 && a", false},
        {"0 || b", false},
        {"2 && c || f", false},
        {"1 || a / 0", false},
    });
}

// Every built-in called on bound reals answers as the walker, and one of a numeric type compiles
// into a program that calls no walker unless it reads its operands as texts: a new numeric
// built-in needs its row of the code table and nothing else.
TEST(ExprProgram, EveryBuiltInOnRealsAnswersAsTheWalker) {
    const std::set<std::string> readsTexts = {
        "strlen", "index", "rindex", "ichar", "scan",  "date_to_julian", "strcmp", "strcmp_nc",
        "strlt",  "strgt", "strle",  "strge", "streq", "strne",          "var"};
    // Their values differ between evaluations, or they act on the world.
    const std::set<std::string> untested = {"frandom",     "srandom", "cputime",
                                            "elapsedtime", "time",    "system"};
    ColumnHost host;
    host.SetRecords(EdgeRecords());
    for (const lvrutl::internal::ExprFunctionRow& function : lvrutl::internal::kExprFunctionRows) {
        if (untested.count(function.name) > 0)
            continue;
        std::string text = std::string(function.name) + "(";
        for (int k = 0; k < function.minArgs; ++k)
            text += std::string(k > 0 ? ", " : "") + "abc"[k];
        text += ")";
        LVRUTL_EXPR* tree = lvrutltest::ParseOrFail(host.hooks(), host.ctx(), text.c_str());
        LVRUTLExprValue* chain = nullptr;
        const LVRUTL_EXPR_TYPE type = LVR::ExprEvalType(host.hooks(), host.ctx(), tree, &chain);
        LVR::ExprCleanup(&chain);
        LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
        const bool walks = type == LVRUTL_TYPE_STRING || readsTexts.count(function.name) > 0;
        ExpectCompiledAsTheWalker(host, {text.c_str(), walks});
    }
}

// The record path's own forms: routines whose errno failure meets a handler that clears errno
// (before or after it), failures in the branches a record does not take, conditionals nested so
// that their jumps land on one another's ends, the int and bool readings feeding them, each
// relation steering a branch (NaN included), and steps that read the value of the step before on
// either side, zero divisors among them.
TEST(ExprProgram, RecordPathFormsAnswerAsTheWalker) {
    RunCases({
        {"sqrt(a) + atan2(b, c)", false},
        {"atan2(b, c) + log(a)", false},
        {"cut(a, b, c) * exp(a) + (i & 3)", false},
        {"a ** b + c % a", false},
        {"iif(a > 0, sqrt(a), b / c)", false},
        {"a > 0 && log(a) > 1 || b % c > 0", false},
        {"iif(a > b, iif(b > c, a / c, b), iif(f, c ** a, i))", false},
        {"(a < b || b < c) && !f", false},
        {"iif(i, a, b) + i * 2 + !i", false},
        {"max(i, f) - min(a, b, i) + abs(-c)", false},
        {"iif(a < b, a + 1, b) + iif(a <= b, 1, c * 2) + iif(a >= c, a - b, 4)", false},
        {"iif(a == b, 5, a / b) * iif(a != b, b * c, 8)", false},
        {"a / (b - c) + c - a * b + a * (b + c) + 1 / (a * b)", false},
        {"a / i + i / b - f / c", false},
    });
}

// More values held at once than the machine code has registers for, across calls of the
// mathematics routines and of the walker's handlers, and a conditional deep inside: each
// operand on the left waits for the whole side on its right.
TEST(ExprProgram, ManyValuesHeldAcrossCallsAnswerAsTheWalker) {
    const char* const held[] = {"a * b", "a - c", "b / c", "c * c + a", "i * 3", "f + b"};
    const char* const inner[] = {"sin(c) * cos(a) + sign(a, b) + cut(a, b, c)",
                                 "iif(a < b, sqrt(b) / c, a % i) - atan2(a, c)",
                                 "max(a, b, i) ** 2 + min(f, c) - exp(b)"};
    std::vector<std::string> texts;
    for (const char* innermost : inner) {
        std::string text;
        for (int k = 0; k < 20; ++k)
            text += std::string("(") + held[k % 6] + ") " + "+-*/"[k % 4] + " (";
        text += innermost + std::string(20, ')');
        texts.push_back(text);
    }
    std::vector<Case> cases;
    for (const std::string& text : texts)
        cases.push_back({text.c_str(), false});
    RunCases(cases);
}

TEST(ExprProgram, WhatHasNoNumericFormCallsTheWalker) {
    // Each text holds a string somewhere, either s or a quoted constant. One string part is enough
    // to set the flag, as in a / b + strlen(s), where the quotient alone would be numeric.
    RunCases({
        {"strlen(s) + a", true},
        {"s", true},
        {"s . a", true},
        {"iif(a > 0, s, a)", true},
        {"s < a", true},
        {"a < '5'", true},
        {"!s + a", true},
        {"integer(s) & i", true},
        {"iif(s, a, b)", true},
        {"format(a, 2) . s", true},
        {"a / b + strlen(s)", true},
    });
}

TEST(ExprProgram, UnboundVariablesAreAskedThroughTheHooks) {
    ColumnHost host;
    // The hooks still know a, b and i; only the binder denies them. The expression is purely
    // numeric, yet CallsWalker must be true and the program must use no columns.
    host.bindColumns = false;
    host.SetRecords(EdgeRecords());
    LVRUTL_EXPR* tree = lvrutltest::ParseOrFail(host.hooks(), host.ctx(), "a / b + i");
    std::unique_ptr<Program> program =
        Program::Compile(host.hooks(), host.ctx(), tree, host.binder, nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->CallsWalker());
    EXPECT_EQ(program->Columns(), 0);
    ExpectSameAsWalker(host, tree, *program);
    program.reset();
    LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
}

// The walker form binds no column and leaves every record to the walker, which reads the values
// through the hooks at the record that Seek names: the reference a host compares its compiled
// programs with, through the same calls.
TEST(ExprProgram, TheWalkerFormAnswersAsTheWalker) {
    ColumnHost host;
    host.SetRecords(EdgeRecords());
    for (const char* text : {"a + b * 2.5 - c / 4", "a / b % c", "iif(a < b, sqrt(a), log(b))",
                             "max(f, i, a) ** 2", "a / b + strlen(s)", "2 * 3"}) {
        SCOPED_TRACE(text);
        LVRUTL_EXPR* tree = lvrutltest::ParseOrFail(host.hooks(), host.ctx(), text);
        std::string why;
        std::unique_ptr<Program> program = Program::Compile(
            host.hooks(), host.ctx(), tree, host.binder, &why, Program::Path::kWalker);
        ASSERT_NE(program, nullptr) << why;
        EXPECT_TRUE(program->CallsWalker());
        EXPECT_EQ(program->Columns(), 0);
        ExpectSameAsWalker(host, tree, *program);
        program.reset();
        LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
    }
}

TEST(ExprProgram, RefusesWhatTheWalkerWouldReject) {
    ExprTestHost testHost;
    struct Refusal {
        const char* what;
        LVRUTL_EXPR* tree;
        LVRUTL_EXPR_HOOKS* hooks;
    };
    const Refusal refusals[] = {
        {"no tree", nullptr, testHost.hooks()},
        {"too deep", exprtest::NegateOver(200, exprtest::Num(1.0)), testHost.hooks()},
        {"code 82", exprtest::Node(LVRUTL_OP_ADD, {exprtest::RawNode(82)}), testHost.hooks()},
        {"children", exprtest::Node(LVRUTL_OP_SQRT, {exprtest::Num(1), exprtest::Num(2)}),
         testHost.hooks()},
        {"null child", exprtest::Node(LVRUTL_OP_ADD, {exprtest::Num(1), nullptr}),
         testHost.hooks()},
        {"host call without hooks", exprtest::Ext("answer"), nullptr},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        lvrutltest::ScopedReports reports;
        std::string why;
        EXPECT_EQ(Program::Compile(refusal.hooks, testHost.ctx(), refusal.tree, {}, &why), nullptr);
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(Program::Compile(refusal.hooks, testHost.ctx(), refusal.tree, {}, nullptr,
                                   Program::Path::kWalker),
                  nullptr);
        EXPECT_TRUE(reports.Subjects().empty());
        LVR::ExprDestroy(testHost.hooks(), testHost.ctx(), refusal.tree);
    }
}

TEST(ExprProgram, RefusesABoundVariableThatIsNoNumber) {
    ColumnHost host;
    // Changed before parsing, so the hooks call a a string while the binder still offers column 0
    // for it. That contradiction is what Compile has to refuse.
    host.columns[0].type = LVRUTL_TYPE_STRING;
    LVRUTL_EXPR* tree = lvrutltest::ParseOrFail(host.hooks(), host.ctx(), "a + 1");
    std::string why;
    EXPECT_EQ(Program::Compile(host.hooks(), host.ctx(), tree, host.binder, &why), nullptr);
    EXPECT_EQ(why, "the bound variable a is not a bool, int or real");
    LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
}

// Blocks with failures at their edges and in their middle, and failures in branches that are
// not taken: only the records that fail fail, and their reports come in record order.
TEST(ExprProgram, FailuresInsideBlocksAreRedoneRecordByRecord) {
    ColumnHost host;
    std::vector<std::vector<double>> records;
    for (int r = 0; r < 700; ++r) {
        // With blocks of 256, record 0 opens the first block and 255 closes it, 256 opens the
        // second, 400 lies inside it, and 699 is the last record of the short third block.
        const bool zero = r == 0 || r == 255 || r == 256 || r == 400 || r == 699;
        const double x = r;
        // b is zero only at the chosen records, and c is negative at every third one. Record 255
        // has both (b = 0, c = -1), while record 400 has b = 0 with c = 4, so the two kinds of
        // failure occur together and apart.
        records.push_back({x * 0.5 - 100.0, zero ? 0.0 : x + 1.0, r % 3 == 0 ? -1.0 : 4.0});
    }
    host.SetRecords(records);
    // The conditional texts separate a failure from a branch not taken: iif(b != 0, a / b, -1)
    // avoids every zero divisor, whereas iif(b == 0, 1 / b, 2) divides exactly where b is zero.
    const char* const texts[] = {
        "a / b",
        "sqrt(c) + a % b",
        "log(c) * 2",
        "iif(b != 0, a / b, -1)",
        "iif(c < 0, 0, sqrt(c))",
        "b == 0 || a / b > 1",
        "b != 0 && sqrt(c) < a",
        "iif(b == 0, 1 / b, 2)",
        "max(a, 1 / b)",
    };
    for (const char* text : texts)
        ExpectCompiledAsTheWalker(host, {text, false});
}

// The deepest tree the walker takes compiles, over a constant and over a bound column (machine
// code where the build has it);
// evaluated from inside a host function, where the walk starts deeper, the program fails
// exactly where the walker does.
TEST(ExprProgram, KeepsTheWalkersDepthLimit) {
    ExprTestHost testHost;
    testHost.variables["x"] = 1.5;
    LVRUTL_EXPR_BINDER binder;
    binder.Column = [](void*, const char* name) {
        return std::strcmp(name, "x") == 0 ? 0 : Program::kNotBound;
    };
    const double record[] = {1.5};
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "over a bound column" : "over a constant");
        // A variable is two levels: its node and its name's.
        exprtest::Tree deepest(testHost, bound ? exprtest::NegateOver(198, exprtest::Var("x"))
                                               : exprtest::NegateOver(199, exprtest::Num(1.5)));
        std::unique_ptr<Program> program =
            Program::Compile(testHost.hooks(), testHost.ctx(), deepest.get(),
                             bound ? binder : LVRUTL_EXPR_BINDER{}, nullptr);
        ASSERT_NE(program, nullptr);
        EXPECT_FALSE(program->CallsWalker());
        EXPECT_EQ(program->RunsNativeCode(), lvrutltest::kNativeCodeBuilt);
        LVRUTLExprProgramState state(*program, testHost.ctx());
        double value = 0.0;
        ASSERT_TRUE(program->EvalRecord(state, record, &value));
        EXPECT_EQ(value, bound ? 1.5 : -1.5);

        struct Nested {
            bool ok;
            double value;
            std::vector<std::string> reports;
        };
        auto nested = [&](bool compiled) {
            Nested result{false, 0.0, {}};
            testHost.functions["inner"] = {
                0, 0, LVRUTL_TYPE_REAL,
                [&](ExprTestHost& h, LVRUTL_EXPR*) -> std::optional<ExprTestValue> {
                    lvrutltest::ScopedReports reports;
                    LVRUTLExprValue* chain = nullptr;
                    result.ok = compiled ? program->EvalRecord(state, record, &result.value)
                                         : LVR::ExprEvalReal(h.hooks(), h.ctx(), deepest.get(),
                                                             &result.value, &chain);
                    LVR::ExprCleanup(&chain);
                    result.reports = reports.Subjects();
                    return 0;
                }};
            exprtest::Tree outer(testHost, exprtest::NegateOver(3, exprtest::Ext("inner")));
            LVRUTLExprValue* chain = nullptr;
            double ignored = 0.0;
            static_cast<void>(
                LVR::ExprEvalReal(testHost.hooks(), testHost.ctx(), outer.get(), &ignored, &chain));
            LVR::ExprCleanup(&chain);
            return result;
        };
        const Nested walker = nested(false);
        const Nested compiled = nested(true);
        EXPECT_FALSE(walker.ok);
        EXPECT_EQ(compiled.ok, walker.ok);
        EXPECT_EQ(compiled.reports, walker.reports);
    }
}

// One program, eight threads, each with its own state over the same columns.
TEST(ExprProgram, OneProgramEvaluatesOnEightThreadsAtOnce) {
    ColumnHost host;
    std::vector<std::vector<double>> records;
    for (int r = 0; r < 5000; ++r)
        records.push_back({r * 0.25, (r % 7) - 3.0, r * 0.001});
    host.SetRecords(records);
    LVRUTL_EXPR* tree = lvrutltest::ParseOrFail(
        host.hooks(), host.ctx(), "iif(a > b, sqrt(a) * 2, b - 1) + a / b + max(a, b, c)");
    std::unique_ptr<Program> program =
        Program::Compile(host.hooks(), host.ctx(), tree, host.binder, nullptr);
    ASSERT_NE(program, nullptr);
    const std::vector<const double*> columns = host.ColumnPointers();
    const std::size_t n = host.Records();
    std::vector<double> expected(n);
    std::unique_ptr<bool[]> expectedFailed(new bool[n]);
    {
        // Keeps the expected division failures of the reference run contained. That run is made on
        // one thread, before any other starts.
        lvrutltest::ScopedReports quiet;
        LVRUTLExprProgramState state(*program, host.ctx());
        program->EvalColumns(state, columns.data(), n, expected.data(), expectedFailed.get());
    }
    constexpr std::size_t kThreads = 8;
    // All result arrays get their full size before the threads start, so no thread's writes can
    // meet a reallocation.
    std::vector<std::vector<double>> results(kThreads, std::vector<double>(n));
    // Each thread's own results: results[t].
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            // Only the program and the columns are shared; whatever changes during evaluation
            // belongs to the thread's own state, which its 20 rounds reuse.
            LVRUTLExprProgramState state(*program, host.ctx());
            for (int round = 0; round < 20; ++round)
                program->EvalColumns(state, columns.data(), n, results[t].data(), nullptr);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < kThreads; ++t) {
        for (std::size_t r = 0; r < n; ++r) {
            // The threads pass no array for failures, so the flags of the reference run decide
            // which records have a value to compare.
            if (expectedFailed[r])
                continue;
            ASSERT_TRUE(SameBits(results[t][r], expected[r])) << "thread " << t << " record " << r;
        }
    }
    program.reset();
    LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
}

// Records for the block executor's fused loops: at the edges of the blocks of 256 (and once in
// the middle) a + b, a - b and c are zero and c is negative, so that quotients by an intermediate
// and square roots fail there; NaN and the infinities come in between.
std::vector<std::vector<double>> FusedBlockRecords() {
    std::vector<std::vector<double>> records;
    for (int r = 0; r < 600; ++r) {
        const bool edge =
            r == 0 || r == 255 || r == 256 || r == 300 || r == 511 || r == 512 || r == 599;
        const double a = r * 0.75 - 200.0;
        if (edge) {
            // An even record gets b = -a, making a + b zero; an odd one gets b = a, making a - b
            // zero. Record 255 has a = b = -8.75, and record 300 has a = 25, b = -25 and c = -0.0.
            records.push_back({a, r % 2 == 0 ? -a : a, r == 300 ? -0.0 : 0.0});
            continue;
        }
        const double special[] = {kNaN, kInf, -kInf};
        // Every fiftieth record from 7 on takes a special value, picked by r % 3: record 7 gets
        // infinity, 57 gets NaN and 107 gets minus infinity.
        const double b = r % 50 == 7 ? special[r % 3] : 3.0 - r * 0.125;
        // Every ninth record makes c negative, so square roots also fail away from the block
        // edges. Elsewhere c is positive, for example 0.6 at record 10.
        records.push_back({a, b, r % 9 == 0 ? -2.0 : r * 0.01 + 0.5});
    }
    return records;
}

// Every pair of arithmetic steps with its intermediate on either side of the second, every
// step joining two sums, differences or products, every relation deciding a select, and the
// benchmark formulas, over blocks whose failures the exact executor must redo: the column path
// answers as the walker does.
TEST(ExprProgram, FusedBlockStepsAnswerAsTheWalker) {
    const std::string inner[] = {"a + b", "a - b", "a * b", "min(a, b)", "max(a, b)"};
    const std::string outerLeft[] = {"(X) + c", "(X) - c",   "(X) * c",
                                     "(X) / c", "min(X, c)", "max(X, c)"};
    const std::string outerRight[] = {"c + (X)", "c - (X)",   "c * (X)",
                                      "c / (X)", "min(c, X)", "max(c, X)"};
    std::vector<std::string> texts;
    for (const std::string& x : inner) {
        for (const auto* outer : {&outerLeft, &outerRight}) {
            // text is a copy, so the template stays intact for the next inner form. Each template
            // has a single capital X, and find does not mistake the small x of max for it. With a
            // - b, "c / (X)" becomes "c / (a - b)".
            for (std::string text : *outer)
                texts.push_back(text.replace(text.find('X'), 1, x));
        }
    }
    // Gives 3 by 3 by 4 = 36 texts, such as (a + b) / (c - a), in which both operands of the outer
    // step are intermediates.
    for (const char* left : {"+", "-", "*"}) {
        for (const char* right : {"+", "-", "*"}) {
            for (const char* outer : {"+", "-", "*", "/"})
                texts.push_back(std::string("(a ") + left + " b) " + outer + " (c " + right +
                                " a)");
        }
    }
    // The branches differ in form so that a wrong choice changes the value. With NaN in b every
    // relation but != is false, which must lead to b - 1.
    for (const char* relation : {"<", ">", "<=", ">=", "==", "!="})
        texts.push_back(std::string("iif(a ") + relation + " b, a * 2, b - 1)");
    texts.insert(texts.end(), {
                                  "iif(a <= c, c / (a + b), a)",
                                  "iif(a + 1 != b * 2, a - c, sqrt(c))",
                                  "iif(a * 2 > b, (a - b) * 3, c)",
                                  "iif(a * 2 > b * 3, a - b, c)",
                                  "iif(a > b, a, b) + iif(c < a, c, a)",
                                  "((a + 1) * (b + 2) * (c + 3)) / (a + b + c + 1)",
                                  "(a - b) / (a + b) + c / (a - b)",
                                  "a + b * 2.5 - c / 4",
                                  "max(a, 2) * 3 - min(a, b, c)",
                                  "sqrt(a * a + b * b) + sqrt(c) * cos(a)",
                                  "-(a * b) + abs(a - c) * 0.5",
                              });
    ColumnHost host;
    host.SetRecords(FusedBlockRecords());
    // The case only borrows the characters of text, which is fine because texts is not changed
    // during the loop.
    for (const std::string& text : texts)
        ExpectCompiledAsTheWalker(host, {text.c_str(), false});
}

}  // namespace
