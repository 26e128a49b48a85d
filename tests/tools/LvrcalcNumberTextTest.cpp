// ReadWrittenNumber decides plain decimals from their digits; these tests hold it to the rule
// that it shortcuts: a text is a number when reading it and writing the number back gives the
// text again.
#include "fields/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

using lvrcalc::WrittenNumber;

// The rule, by conversion alone.
WrittenNumber ByTheRule(const std::string& text) {
    WrittenNumber number;
    const char* end = text.data() + text.size();
    if (const auto [stop, error] = std::from_chars(text.data(), end, number.integer);
        error == std::errc() && stop == end && lvrcalc::IntegerText(number.integer) == text) {
        number.type = WrittenNumber::Type::Integer;
        return number;
    }
    if (const auto [stop, error] = std::from_chars(text.data(), end, number.real);
        error == std::errc() && stop == end && std::isfinite(number.real) &&
        lvrcalc::ShortestRealText(number.real, false) == text) {
        number.type = WrittenNumber::Type::Real;
        return number;
    }
    return WrittenNumber{};
}

void ExpectSameAsTheRule(const std::string& text) {
    SCOPED_TRACE("\"" + text + "\"");
    const WrittenNumber expected = ByTheRule(text);
    const WrittenNumber read = lvrcalc::ReadWrittenNumber(text);
    if (read.type == WrittenNumber::Type::Decimal) {
        // Not written so, but a finite real all the same.
        double real = 0.0;
        const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), real);
        EXPECT_TRUE(error == std::errc() && stop == text.data() + text.size() &&
                    std::isfinite(real));
        EXPECT_EQ(expected.type, WrittenNumber::Type::None);
        return;
    }
    ASSERT_EQ(read.type, expected.type);
    if (expected.type == WrittenNumber::Type::Integer) {
        EXPECT_EQ(read.integer, expected.integer);
    }
    if (expected.type == WrittenNumber::Type::Real) {
        EXPECT_EQ(std::memcmp(&read.real, &expected.real, sizeof(double)), 0)
            << read.real << " against " << expected.real;
    }
}

TEST(LvrcalcNumberText, PlainDecimalsAtEveryEdgeOfTheRule) {
    const std::string texts[] = {
        // ints, the range's ends, and what lies beyond them
        "0", "7", "-7", "10", "2147483647", "-2147483648", "2147483648", "-2147483649",
        "9999999999", "10000000000", "99999999999", "123456789012345", "1234567890123456",
        "100000000000000000000", "123000000000000000000", "1230000000000000000000000",
        // zeros and signs
        "-0", "00", "-00", "007", "0.0", "-0.0", "0.", ".5", "-.5", "+5", "+0.5", "--1", "-", "",
        "1.", "1..2", "1.2.3", "1e5", "1e+05", "1E+05", "-1e-05", "1.5e+300",
        // the point between fixed and scientific notation
        "0.001", "0.0001", "0.00012", "0.000123", "-0.0001", "0.0000001234567",
        "0.00000000000000000001", "0.1234567890123456789012", "123456.5", "1000000.5",
        // trailing zeros and the digits of the shortest text
        "2.50", "2.5", "0.1", "0.30000000000000004", "0.3", "0.684", "1.7976931348623157",
        "999999999999999.9", "99999999999999.99", "9007199254740993", "4.35", "8.0", "10.5",
        // other text
        "1,5", " 1", "1 ", "0x1A", "inf", "nan", "-inf", "1_000",
        // long decimals, up to where they stop being finite
        std::string(300, '9'), "0." + std::string(298, '0') + "1", std::string(310, '9'),
        "1" + std::string(400, '0') + ".5"};
    for (const std::string& text : texts) {
        ExpectSameAsTheRule(text);
    }
}

// Decimals made digit by digit: leading and trailing zeros, up to 24 digits each side.
TEST(LvrcalcNumberText, RandomDecimalsAgreeWithTheRule) {
    std::mt19937_64 random(27);
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> coin(0, 3);
    const auto digits = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            // Zeros more often than other digits, since they decide the shape.
            text += coin(random) == 0 ? '0' : static_cast<char>('0' + digit(random));
        }
        return text;
    };
    for (int i = 0; i < 200000; ++i) {
        std::string text = coin(random) == 0 ? "-" : "";
        text += coin(random) == 0 ? "0" : digits(1 + length(random) % 16);
        if (coin(random) != 0) {
            text += "." + digits(1 + length(random));
        }
        ExpectSameAsTheRule(text);
        if (HasFailure()) {
            return;
        }
    }
}

// What lvrcalc writes for a double it reads back as that double, bit for bit.
TEST(LvrcalcNumberText, WrittenRealsReadBackExactly) {
    std::mt19937_64 random(25);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> scale(-8, 16);
    for (int i = 0; i < 100000; ++i) {
        const double real = std::round(unit(random) * 1e6) / 1e3 * std::pow(10.0, scale(random));
        ExpectSameAsTheRule(lvrcalc::ShortestRealText(real, false));
        ExpectSameAsTheRule(lvrcalc::ShortestRealText(-unit(random), false));
        if (HasFailure()) {
            return;
        }
    }
}

}  // namespace
