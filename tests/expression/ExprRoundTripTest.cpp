#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprLimits.h"

#include "ExprParseTestSupport.h"
#include "ExprTestHost.h"
#include "support/ScopedReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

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
// for every tree whose reals are not whole numbers and whose strings hold no backslash, reals of
// any number of digits included.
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
        "x / 31.1034768 + 0.30000000000000004 * 2147483648 - 1e-300",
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

// The value of a literal as the parser reads it back, a negative one under its negation; false
// for any other tree.
bool ReadBackReal(LVRUTL_EXPR* node, double* value) {
    double sign = 1.0;
    if (node != nullptr && node->op == LVRUTL_OP_NEGATE && node->args.size() == 1) {
        sign = -1.0;
        node = node->args[0];
    }
    if (node == nullptr)
        return false;
    if (node->op == LVRUTL_OP_NUMBER_LITERAL) {
        *value = sign * node->value.real;
        return true;
    }
    if (node->op == LVRUTL_OP_INTEGER_LITERAL) {
        *value = sign * node->value.integer;
        return true;
    }
    return false;
}

// Every finite real's dump parses back as the same double, to the last bit and the sign of
// zero: reals of six digits and fewer as before, the others with the digits they need.
TEST_F(ExprRoundTrip, EveryFiniteRealReadsBackFromItsDump) {
    std::vector<double> reals = {0.0,
                                 -0.0,
                                 31.1034768,
                                 0.1 + 0.2,
                                 1.0 / 3.0,
                                 2.0 / 3.0,
                                 123456.5,
                                 1234567.0,
                                 9007199254740993.0,
                                 std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::min(),
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::epsilon()};
    for (const double near : {0.1, 1.0, 1e6, 1e-6, 1e15, 1e16, 1e17, 1e22, 1e23}) {
        reals.push_back(std::nextafter(near, 0.0));
        reals.push_back(near);
        reals.push_back(std::nextafter(near, 2 * near));
    }
    // Doubles from random bit patterns cover every exponent and every digit count.
    std::mt19937_64 bits(19);
    while (reals.size() < 5000) {
        double r = 0.0;
        const std::uint64_t pattern = bits();
        std::memcpy(&r, &pattern, sizeof r);
        if (std::isfinite(r))
            reals.push_back(r);
    }
    for (const double r : reals) {
        LVRUTL_EXPR* literal = LVRUTLExpression::ExprNumber(r);
        const std::string dump = parsetest::DumpOf(literal);
        LVRUTLExpression::ExprDestroy(nullptr, nullptr, literal);
        SCOPED_TRACE("dump \"" + dump + "\"");
        ASSERT_GE(dump.size(), 16u);
        const char* cursor = dump.c_str();
        LVRUTL_EXPR* tree = nullptr;
        ASSERT_TRUE(LVRUTLExpression::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree));
        double back = 1.0;
        const bool isReal = ReadBackReal(tree, &back);
        LVRUTLExpression::ExprDestroy(host.hooks(), host.ctx(), tree);
        ASSERT_TRUE(isReal);
        EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0) << "read back as " << back;
    }
}

}  // namespace
