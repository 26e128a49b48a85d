// Texts at the largest length a string holds: a concatenation that would go past it fails with
// its report, and the length and positions of a text right at it are read whole. These need
// gigabytes and skip where the memory is short or a sanitizer or valgrind runs.
#include "ExprEvalTestSupport.h"
#include "ExprTestHost.h"
#include "support/LargeMemory.h"
#include "support/ParseOrFail.h"
#include "support/ScopedReports.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"
#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <optional>
#include <string>

namespace {

using exprtest::Tree;

constexpr std::size_t kHalf = std::size_t{1} << 30;  // s . s is one byte above the limit

// The variables are made once for the suite: each holds a GiB.
class ExprLongText : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (WhyNot())
            return;
        host = new ExprTestHost;
        host->UseStringHooks();
        host->variables["s"] = std::string(kHalf, 'a');
        // s . t is exactly the largest length.
        host->variables["t"] = std::string(kHalf - 1, 'b');
    }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }
    static std::optional<std::string> WhyNot() {
        return lvrutltest::WhyNotLargeMemory(std::size_t{10} << 30);
    }

    void SetUp() override {
        if (const auto why = WhyNot(); why || host == nullptr)
            GTEST_SKIP() << why.value_or("no memory for the variables");
    }
    void TearDown() override {
        if (host != nullptr)
            LVRUTLExpression::ExprCleanup(&chain);
    }

    static ExprTestHost* host;
    LVRUTLExprValue* chain = nullptr;
};

ExprTestHost* ExprLongText::host = nullptr;

// One byte past the limit: the concatenation fails before it allocates.
TEST_F(ExprLongText, ConcatenationPastTheLimitFailsWithItsReport) {
    const Tree tree(*host, lvrutltest::ParseOrFail(*host, "s . s"));
    const lvrutltest::ScopedReports reports;
    ZURUnicodeString out("untouched");
    EXPECT_FALSE(
        LVRUTLExpression::ExprEvalString(host->hooks(), host->ctx(), tree.get(), out, &chain));
    EXPECT_EQ(out, "untouched");
    ASSERT_EQ(reports.reports().size(), 1u);
    EXPECT_EQ(reports.reports()[0].subject(), "STRCAT");
    EXPECT_EQ(reports.reports()[0].reason, LVRUTLMessage::LVRMESSAGE_REASON_TEXT_TOO_LONG);
}

TEST_F(ExprLongText, TextAtTheLimitHasItsWholeLength) {
    const Tree tree(*host, lvrutltest::ParseOrFail(*host, "strlen(s . t)"));
    const lvrutltest::ScopedReports reports;
    int n = 0;
    ASSERT_TRUE(LVRUTLExpression::ExprEvalInt(host->hooks(), host->ctx(), tree.get(), &n, &chain));
    EXPECT_EQ(n, INT_MAX);
    EXPECT_TRUE(reports.empty());
}

}  // namespace
