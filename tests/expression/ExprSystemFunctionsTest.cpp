#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "ExprEvalTestSupport.h"
#include "ExprTestHost.h"
#include "support/ParseOrFail.h"
#include "support/ScopedReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <clocale>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using lvrutltest::ParseOrFail;
namespace fs = std::filesystem;
using LVR = LVRUTLExpression;
using exprtest::Evaluate;
using exprtest::Node;
using exprtest::RawNode;
using exprtest::Tree;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

std::string S(const char* text) {
    return text;
}

class ExprSystemFunctions : public ::testing::Test {
protected:
    ExprSystemFunctions() { host.variables["day"] = 2451545; }
    ~ExprSystemFunctions() override { LVR::ExprCleanup(&chain); }

    // The value of text, or nothing when the evaluation fails; the output starts as "earlier".
    std::optional<std::string> EvalString(LVRUTL_EXPR* tree) {
        ZURUnicodeString out("earlier");
        if (LVR::ExprEvalString(host.hooks(), host.ctx(), tree, out, &chain))
            return std::string(out.ConvertToChar());
        EXPECT_STREQ(out.ConvertToChar(), "earlier") << "a failure leaves the output alone";
        return std::nullopt;
    }

    ExprTestHost host;
    LVRUTLExprValue* chain = nullptr;
};

// Formulas whose value is fixed: dates and day numbers both ways, arguments converted as for
// every built-in, the unread clocks inside formulas, and the statuses that commands end with.
TEST_F(ExprSystemFunctions, Values) {
    const struct {
        const char* text;
        LVRUTL_EXPR_TYPE type;
        ExprTestValue value;
    } cases[] = {
        {"julian_to_date(2451545)", LVRUTL_TYPE_STRING, S("2000-01-01")},
        {"julian_to_date(1721426)", LVRUTL_TYPE_STRING, S("0001-01-01")},
        {"julian_to_date(5373484)", LVRUTL_TYPE_STRING, S("9999-12-31")},
        {"julian_to_date(day + 59)", LVRUTL_TYPE_STRING, S("2000-02-29")},
        {"julian_to_date(2451545.9)", LVRUTL_TYPE_STRING, S("2000-01-01")},
        {"julian_to_date(\" 2440588 days\")", LVRUTL_TYPE_STRING, S("1970-01-01")},
        {"date_to_julian(\"2000-01-01\")", LVRUTL_TYPE_INT, 2451545},
        {"date_to_julian(\"1900-03-01\") - date_to_julian(\"1900-02-28\")", LVRUTL_TYPE_REAL, 1.0},
        {"date_to_julian(\"2000-03-01\") - date_to_julian(\"2000-02-28\")", LVRUTL_TYPE_REAL, 2.0},
        {"julian_to_date(date_to_julian(\"1582-10-04\") + 1)", LVRUTL_TYPE_STRING, S("1582-10-05")},
        {"date_to_julian(julian_to_date(2460000))", LVRUTL_TYPE_INT, 2460000},
        {"cputime() + 1", LVRUTL_TYPE_REAL, 1.0},
        {"elapsedtime() . \"s\"", LVRUTL_TYPE_STRING, S("s")},
        {"system(\"true\")", LVRUTL_TYPE_INT, 0},
        {"system(\"\")", LVRUTL_TYPE_INT, 0},
        {"system(\"exit 3\")", LVRUTL_TYPE_INT, 3},
        {"system(\"exit 255\")", LVRUTL_TYPE_INT, 255},
        {"system(\"lvrutl-no-such-command 2>/dev/null\")", LVRUTL_TYPE_INT, 127},
        // The shells' status for a command that a signal ended: 128 plus the signal.
        {"system(\"kill -TERM $$\")", LVRUTL_TYPE_INT, 128 + SIGTERM},
    };
    const lvrutltest::ScopedReports reports;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Tree tree(host, ParseOrFail(host, c.text));
        const exprtest::Evaluated got = Evaluate(host, tree.get(), &chain);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.type, c.type);
        EXPECT_EQ(got.value, c.value);
        EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain), c.type);
    }
    EXPECT_THAT(reports.reports(), IsEmpty());
}

// A day outside the four-digit years, or a text that is not an ISO date, fails the evaluation;
// a text that is not a date is named in the first of its two reports.
TEST_F(ExprSystemFunctions, DateConversionFailures) {
    const struct {
        const char* text;
        std::vector<std::string> subjects;
    } cases[] = {
        {"julian_to_date(1721425)", {""}},
        {"julian_to_date(5373485)", {""}},
        {"julian_to_date(0)", {""}},
        {"julian_to_date(1 << 31)", {""}},
        {"julian_to_date(\"2000-01-01\")", {""}},
        {"date_to_julian(\"2000-02-30\")", {"2000-02-30", ""}},
        {"date_to_julian(\"1900-02-29\")", {"1900-02-29", ""}},
        {"date_to_julian(\"0000-12-31\")", {"0000-12-31", ""}},
        {"date_to_julian(\"2000-01-01T00:00\")", {"2000-01-01T00:00", ""}},
        {"date_to_julian(\" 2000-01-01\")", {" 2000-01-01", ""}},
        {"date_to_julian(\"\")", {"", ""}},
        {"date_to_julian(20000101)", {"20000101", ""}},
        {"date_to_julian(julian_to_date(0))", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Tree tree(host, ParseOrFail(host, c.text));
        const lvrutltest::ScopedReports reports;
        EXPECT_EQ(EvalString(tree.get()), std::nullopt);
        EXPECT_THAT(reports.ErrorSubjects(), ElementsAreArray(c.subjects));
    }
}

// cputime and elapsedtime read no clock: they succeed, the result keeps what it held and the
// type output is that value's type. Any children are ignored, even one that could not evaluate.
TEST_F(ExprSystemFunctions, UnreadClocksLeaveTheResultAsItWas) {
    const struct {
        const char* label;
        LVRUTLExprValue* (*make)(LVRUTLExprValue** chain);
        LVRUTL_EXPR_TYPE type;
        ExprTestValue value;
    } previous[] = {
        {"real", [](LVRUTLExprValue** c) { return LVR::ExprValueNewReal(5.0, c); },
         LVRUTL_TYPE_REAL, 5.0},
        {"string", [](LVRUTLExprValue** c) { return LVR::ExprValueNewString("kept", c); },
         LVRUTL_TYPE_STRING, S("kept")},
        {"fresh", [](LVRUTLExprValue** c) { return LVR::ExprValueNew(c); }, LVRUTL_TYPE_UNSET, {}},
    };
    const lvrutltest::ScopedReports reports;
    for (LVRUTL_EXPR_OP op : {LVRUTL_OP_CPUTIME, LVRUTL_OP_ELAPSEDTIME}) {
        SCOPED_TRACE(op);
        for (const auto& p : previous) {
            SCOPED_TRACE(p.label);
            Tree tree(host, Node(op, {RawNode(82)}));
            LVRUTLExprValue* result = p.make(&chain);
            LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_NULL;
            EXPECT_TRUE(LVR::ExprEval(host.hooks(), host.ctx(), tree.get(), result, &type, &chain));
            EXPECT_EQ(type, p.type);
            EXPECT_EQ(LVR::ExprValueType(result), p.type);
            EXPECT_EQ(exprtest::ValueOf(result), p.value);
            LVR::ExprValueDelete(result, &chain);
        }
        Tree tree(host, Node(op));
        double real = 7.0;
        EXPECT_TRUE(LVR::ExprEvalReal(host.hooks(), host.ctx(), tree.get(), &real, &chain));
        EXPECT_EQ(real, 0.0);
        EXPECT_EQ(EvalString(tree.get()), "");
        EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain),
                  LVRUTL_TYPE_REAL);
    }
    EXPECT_THAT(reports.reports(), IsEmpty());
}

// Sets the TZ rule for its lifetime, then puts back the earlier one.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* rule) {
        const char* earlier = std::getenv("TZ");
        if (earlier != nullptr)
            earlier_ = earlier;
        setenv("TZ", rule, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (earlier_)
            setenv("TZ", earlier_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> earlier_;
};

// Sets every category of the process locale to name, when the machine has it, for its lifetime.
class ScopedProcessLocale {
public:
    explicit ScopedProcessLocale(const char* name) : earlier_(std::setlocale(LC_ALL, nullptr)) {
        std::setlocale(LC_ALL, name);
    }
    ~ScopedProcessLocale() { std::setlocale(LC_ALL, earlier_.c_str()); }
    ScopedProcessLocale(const ScopedProcessLocale&) = delete;
    ScopedProcessLocale& operator=(const ScopedProcessLocale&) = delete;

private:
    std::string earlier_;
};

// The asctime form of the local time at t, without the line feed, in English.
std::string AsctimeAt(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::put_time(&local, "%a %b %e %H:%M:%S %Y");
    return text.str();
}

// time() is the local time of one of the seconds around the evaluation, written in English
// under a German process locale too, in a zone five and a half hours off UTC, so that neither
// universal time nor the locale's names pass.
TEST_F(ExprSystemFunctions, TimeIsTheLocalTimeInAsctimeForm) {
    const ScopedTimeZone zone("LVR-5:30");
    const ScopedProcessLocale german("de_DE.UTF-8");
    const lvrutltest::ScopedReports reports;
    Tree tree(host, ParseOrFail(host, "time()"));

    const std::time_t before = std::time(nullptr);
    const std::optional<std::string> text = EvalString(tree.get());
    const std::time_t after = std::time(nullptr);

    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), 24u);
    EXPECT_THAT(*text, MatchesRegex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                    "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                    "[ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}"));
    std::vector<std::string> seconds;
    for (std::time_t t = before; t <= after; ++t)
        seconds.push_back(AsctimeAt(t));
    EXPECT_THAT(seconds, Contains(*text));
    EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain), LVRUTL_TYPE_STRING);
    EXPECT_THAT(reports.reports(), IsEmpty());
}

// A time node built with a child ignores it in both modes, even a child that cannot evaluate.
TEST_F(ExprSystemFunctions, TimeIgnoresChildren) {
    const lvrutltest::ScopedReports reports;
    Tree tree(host, Node(LVRUTL_OP_TIME, {RawNode(82)}));
    const std::optional<std::string> text = EvalString(tree.get());
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), 24u);
    EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain), LVRUTL_TYPE_STRING);
    EXPECT_THAT(reports.reports(), IsEmpty());
}

// Commands run in a fresh directory of the test's own, removed afterwards.
class ExprSystemCommand : public ExprSystemFunctions {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ExprSystemCommand-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // system() of a command that writes "made" into the file made of the directory.
    std::string MakeFileFormula() const {
        return "system(\"echo made > '" + (root_ / "made").string() + "'\")";
    }

    fs::path root_;
};

// The command runs in value mode, and the evaluation waits for it; type mode starts nothing.
TEST_F(ExprSystemCommand, RunsInValueModeOnly) {
    const std::string formula = MakeFileFormula();
    Tree tree(host, ParseOrFail(host, formula.c_str()));

    EXPECT_EQ(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain), LVRUTL_TYPE_INT);
    EXPECT_FALSE(fs::exists(root_ / "made"));

    int status = -1;
    ASSERT_TRUE(LVR::ExprEvalInt(host.hooks(), host.ctx(), tree.get(), &status, &chain));
    EXPECT_EQ(status, 0);
    std::ifstream made(root_ / "made");
    std::string line;
    EXPECT_TRUE(std::getline(made, line));
    EXPECT_EQ(line, "made");
}

// Ignores SIGCHLD for its lifetime: the system then reaps children itself, and waiting for a
// command fails with ECHILD.
class ScopedChildSignalIgnored {
public:
    ScopedChildSignalIgnored() { sigaction(SIGCHLD, &ignore_, &earlier_); }
    ~ScopedChildSignalIgnored() { sigaction(SIGCHLD, &earlier_, nullptr); }
    ScopedChildSignalIgnored(const ScopedChildSignalIgnored&) = delete;
    ScopedChildSignalIgnored& operator=(const ScopedChildSignalIgnored&) = delete;

private:
    struct sigaction ignore_ = MakeIgnore();
    struct sigaction earlier_ = {};

    static struct sigaction MakeIgnore() {
        struct sigaction action = {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        return action;
    }
};

// A command whose end cannot be learnt fails the evaluation with the SYSTEM report and gives
// no status, even though it ran.
TEST_F(ExprSystemCommand, FailsWhenTheCommandCannotBeWaitedFor) {
    const std::string formula = MakeFileFormula();
    Tree tree(host, ParseOrFail(host, formula.c_str()));
    const lvrutltest::ScopedReports reports;
    int status = -1;
    {
        const ScopedChildSignalIgnored ignored;
        EXPECT_FALSE(LVR::ExprEvalInt(host.hooks(), host.ctx(), tree.get(), &status, &chain));
    }
    EXPECT_EQ(status, -1);
    EXPECT_THAT(reports.ErrorSubjects(), ElementsAre("SYSTEM"));
}

}  // namespace
