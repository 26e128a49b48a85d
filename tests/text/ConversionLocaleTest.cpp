/*
 * Repeats selected number, angle and date conversions while a decimal-comma locale is active,
 * which the shared fixture provides. The expected texts and values are those of a decimal point,
 * so a conversion that followed the process locale would fail.
 */
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Conv = LVRUTLConversionFunctions;

// A host that switched the process to a decimal-comma locale must still read and write the
// library's number texts with a point.
class ConversionCommaLocale : public lvrutltest::CommaLocaleTest {};

TEST_F(ConversionCommaLocale, NumbersToTextUseAPoint) {
    EXPECT_STREQ(Conv::DoubleToStr(0.5).ConvertToChar(), "0.5");
    EXPECT_STREQ(Conv::DoubleToStr(2.345, 0, 2, false).ConvertToChar(), "2.35");
    EXPECT_STREQ(Conv::DoubleToStr(12.5, 7, 3, true).ConvertToChar(), "   12.5");
    EXPECT_STREQ(Conv::DoubleToStr(0.00001, 0, 2, false).ConvertToChar(), "0.00");
}

TEST_F(ConversionCommaLocale, TextToNumbersReadAPoint) {
    const char* end = nullptr;
    const char* text = "1.5";
    EXPECT_EQ(Conv::ConvertStrToDouble(text, &end), 1.5);
    EXPECT_EQ(end, text + 3);
    EXPECT_EQ(Conv::SafeStrToDouble(ZURUnicodeString("1.5"), 7.0), 1.5);
    EXPECT_EQ(Conv::SafeStrToInt(ZURUnicodeString("3.5"), 7), 3);
    EXPECT_EQ(Conv::SafeStrToDouble("1.5", -1, 7.0), 1.5);
    // With a point as the separator the number ends at the comma, so one of three characters is
    // consumed and the fallback is returned.
    EXPECT_EQ(Conv::SafeStrToDouble("1,5", -1, 7.0), 7.0);
    EXPECT_EQ(Conv::SafeStrToInt("2.5", -1, 7), 2);
}

TEST_F(ConversionCommaLocale, PackedAnglesAndDates) {
    // A value other than 0 shows that the call really writes its status.
    int status = 99;
    // The angle is packed as degrees, then two digits each for minutes and seconds: 57.1745 means
    // 57 degrees 17 minutes 45 seconds. Because the seconds are whole, converting back gives about
    // 1.0000009 and not exactly 1.
    EXPECT_EQ(Conv::ConvertRadianToAngle(2, 1.0, &status), 57.1745);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(Conv::ConvertRadianToAngle(4, 57.1745, &status), 1.0000009, 5e-8);
    EXPECT_EQ(status, 0);

    int julian = 0;
    EXPECT_EQ(Conv::ConvertDateStrToJulian("2000-01-01", &julian), 0);
    char buffer[11];
    ASSERT_EQ(Conv::ConvertJulianToDateStr(julian, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "2000-01-01");
}

}  // namespace
