/*
 * Checks the conversion between ISO date texts and Julian day numbers in both directions. Known
 * pairs anchor the numbering, differences between days check the leap rules, and the remaining
 * tests cover rejected input. A failing call returns -1 and must leave its output as it was, which
 * the tests see by filling that output beforehand.
 */
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

using Conv = LVRUTLConversionFunctions;

// A marker that no valid date produces, since the day numbers of years 1 to 9999 are all positive.
constexpr int kUnwritten = -12345;

// Reports a failed conversion without ending the test, and then returns the marker.
int JulianOf(const char* date) {
    int julian = kUnwritten;
    EXPECT_EQ(Conv::ConvertDateStrToJulian(date, &julian), 0) << date;
    return julian;
}

TEST(DateConversion, KnownDaysRoundTrip) {
    const struct {
        const char* date;
        int julian;
    } cases[] = {
        {"2000-01-01", 2451545}, {"1970-01-01", 2440588}, {"1858-11-17", 2400001},
        {"0001-01-01", 1721426}, {"9999-12-31", 5373484}, {"2000-02-29", 2451604},
        {"1600-02-29", 2305507}, {"1582-10-15", 2299161}, {"0004-02-29", 1722580},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(JulianOf(c.date), c.julian);
        char buffer[16];
        ASSERT_EQ(Conv::ConvertJulianToDateStr(c.julian, buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, c.date);
    }
}

// Counting days exposes the century rule: 1900 has no 29 February, so 1 March follows one day
// after the 28th, while in 2000 it takes two. Four hundred years hold 400 * 365 + 97 leap days =
// 146097 days.
TEST(DateConversion, LeapRulesAndMonthLengths) {
    const struct {
        const char* earlier;
        const char* later;
        int days;
    } cases[] = {
        {"1900-02-28", "1900-03-01", 1},      {"2000-02-28", "2000-03-01", 2},
        {"2000-01-01", "2001-01-01", 366},    {"2100-01-01", "2101-01-01", 365},
        {"1999-12-31", "2000-01-01", 1},      {"2024-04-30", "2024-05-01", 1},
        {"0001-01-01", "0401-01-01", 146097},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.earlier << " to " << c.later);
        EXPECT_EQ(JulianOf(c.later) - JulianOf(c.earlier), c.days);
    }
}

// The form is strict: four, two and two digits joined by hyphens, with nothing before or after,
// and the day must exist in its month.
TEST(DateConversion, RejectsTextsThatAreNotExistingIsoDates) {
    const char* const texts[] = {
        "1900-02-29", "2001-02-29", "2000-04-31",  "2000-06-31",  "2000-01-32",    "2000-01-00",
        "2000-00-10", "2000-13-01", "0000-01-01",  "2000-1-01",   "2000-01-1",     "20000-01-01",
        "200-01-01",  "2000/01/01", "2000-01-01 ", " 2000-01-01", "2000-01-01T00", "+200-01-01",
        "2000-0a-01", "",           "2000-01-",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(testing::Message() << '"' << text << '"');
        int julian = kUnwritten;
        EXPECT_EQ(Conv::ConvertDateStrToJulian(text, &julian), -1);
        EXPECT_EQ(julian, kUnwritten);
    }
    int julian = kUnwritten;
    EXPECT_EQ(Conv::ConvertDateStrToJulian(nullptr, &julian), -1);
    EXPECT_EQ(julian, kUnwritten);
    EXPECT_EQ(Conv::ConvertDateStrToJulian("2000-01-01", nullptr), -1);
}

TEST(DateConversion, DateTextNeedsElevenBytes) {
    const std::string untouched(16, 'x');
    std::string buffer = untouched;
    EXPECT_EQ(Conv::ConvertJulianToDateStr(2451545, buffer.data(), 10), -1);
    EXPECT_EQ(buffer, untouched);
    EXPECT_EQ(Conv::ConvertJulianToDateStr(2451545, buffer.data(), 0), -1);
    EXPECT_EQ(buffer, untouched);

    ASSERT_EQ(Conv::ConvertJulianToDateStr(2451545, buffer.data(), 11), 0);
    // Comparing eleven bytes includes the terminator; the check after it shows that nothing beyond
    // it was written.
    EXPECT_EQ(std::memcmp(buffer.data(), "2000-01-01", 11), 0);
    EXPECT_EQ(buffer.substr(11), "xxxxx");

    EXPECT_EQ(Conv::ConvertJulianToDateStr(2451545, nullptr, 11), -1);
}

TEST(DateConversion, DaysOutsideFourDigitYearsFail) {
    // The first two values lie just outside the range: one day before 0001-01-01, which is
    // 1721426, and one day after 9999-12-31, which is 5373484.
    for (int julian : {1721425, 5373485, 0, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(julian);
        const std::string untouched(16, 'x');
        std::string buffer = untouched;
        EXPECT_EQ(Conv::ConvertJulianToDateStr(julian, buffer.data(), 16), -1);
        EXPECT_EQ(buffer, untouched);
    }
}

}  // namespace
