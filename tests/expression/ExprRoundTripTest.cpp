#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprLimits.h"

#include "ExprParseTestSupport.h"
#include "ExprTestHost.h"
#include "support/ScopedReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using lvrutl::internal::kExprMaxNesting;
using lvrutl::internal::kExprMaxTreeDepth;
using parsetest::Real;
using parsetest::Repeat;
using parsetest::Validate;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr auto kError = LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR;
constexpr auto kMalformed = LVRUTLMessage::LVRMESSAGE_SEVERITY_MALFORMED_LITERAL;

class ExprRoundTrip : public ::testing::Test {
protected:
    ExprRoundTrip() {
        host.acceptAllVariableNames = true;
        host.functions["area"] = {1, 2, LVRUTL_TYPE_REAL, nullptr};
        host.productFunctions["density"] = {0, -1, LVRUTL_TYPE_REAL, nullptr};
    }

    ExprTestHost host;
    const ExprTestHost::ScopedProductFunctions products;
    lvrutltest::ScopedReports reports;
};

// The dump is the canonical form: parsing it gives a tree that dumps to the same text again,
// for every tree whose reals are not whole numbers and have at most six significant digits and
// whose strings hold no backslash.
TEST_F(ExprRoundTrip, DumpParsesBackToTheSameTree) {
    const char* const texts[] = {
        "a + b * 2.5",
        "-(x - 0.125) ** 2 / 3 % 4",
        "+x",
        "~a & b | c ^ d && !e || f ^^ g",
        "a == b and c != d or e <> f xor g <=> h",
        "(a cmp b . c) eq (d . (e ne f))",
        "a < b && c <= d && e > f && g >= h",
        "a lt b || a le b || a gt b || a ge b",
        "a << 2 >> b",
        "x . 'text' cat \"more\"",
        "c ? d : e ? 1e-7 : 3.25e+20",
        "(c ? d : e) ? f : g",
        "iif(a, b, c) + ifexpr(a, b, c)",
        "pi() * r ** 2 + e() - frandom()",
        "max(1, 2, a) + min(b) + format(x, 2, 3)",
        "lt(a, b) + cmp(a, b) + strcmp_nc(a, b)",
        "area(w, h) + nargs() + answer()",
        "density() + density(1, 2, 3)",
        "grade[i, j + 1] * grade[1]",
        "[total weight] + [x] + [9lives] + [-x] + [] + [a,b]",
        "*n + *(a . b) + * *m + *[odd name]",
        "v[*p, q[1]]",
        "'line\\nbreak' . \"tab\\t\" . 'quote\"' . 'bell\\a\\x01\\177'",
        "'caf\xC3\xA9' . \xC3\xA9t\xC3\xA9",
        "0x1A + .5 + 2147483647 + 0.000123457",
        "real(3) + integer(2.5) + string(1)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(std::string("text \"") + text + "\"");
        const parsetest::Validated first = Validate(host, text);
        ASSERT_TRUE(first.ok);
        const parsetest::Validated second = Validate(host, first.dump);
        ASSERT_TRUE(second.ok) << "dump " << first.dump;
        EXPECT_EQ(second.dump, first.dump);
    }
    EXPECT_THAT(reports.Subjects(), IsEmpty());
}

// The dump nests one call per tree level below the root, so the deepest trees dump as the most
// deeply nested text: a chain, which the parser reads by a loop, at the tree-depth limit dumps as
// add(add(...)) nested one level less than that, and must still parse back.
TEST_F(ExprRoundTrip, DeepestTreesParseBackFromTheirDump) {
    const auto chain = [](int terms) { return "1" + Repeat(" + 1", terms - 1); };
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"a chain at the tree-depth limit", chain(kExprMaxTreeDepth)},
        {"the chain in parentheses at the nesting limit",
         Repeat("(", kExprMaxNesting) + chain(kExprMaxTreeDepth) + Repeat(")", kExprMaxNesting)},
        // A variable is two levels, its name and the reference, and dumps as its name alone.
        {"a concatenation of variables", Repeat("x . ", kExprMaxTreeDepth - 2) + "x"},
        {"a chain as an argument", "abs(" + chain(kExprMaxTreeDepth - 1) + ")"},
        {"a chain as an index", "v[" + chain(kExprMaxTreeDepth - 2) + "]"},
        {"a chain under prefix operators", "-~(" + chain(kExprMaxTreeDepth - 2) + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const parsetest::Validated first = Validate(host, c.text);
        ASSERT_TRUE(first.ok);
        const parsetest::Validated second = Validate(host, first.dump);
        ASSERT_TRUE(second.ok);
        EXPECT_EQ(second.dump, first.dump);
    }
    EXPECT_THAT(reports.Subjects(), IsEmpty());
}

// What the dump cannot carry: a whole real is written like an integer, and a string's backslash
// is not doubled, so it reads back as the start of an escape.
TEST_F(ExprRoundTrip, WholeRealsAndBackslashesDoNotComeBack) {
    EXPECT_EQ(Validate(host, "3.0").dump, Real("3"));
    EXPECT_EQ(Validate(host, Real("3")).dump, "3");

    const parsetest::Validated backslash = Validate(host, "'a\\\\q'");
    EXPECT_EQ(backslash.dump, "\"a\\q\"");
    EXPECT_FALSE(Validate(host, backslash.dump).ok);
    EXPECT_THAT(reports.Severities(), ElementsAre(kMalformed, kError));
}

}  // namespace
