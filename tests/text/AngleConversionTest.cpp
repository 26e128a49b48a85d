/*
 * Pins down ConvertRadianToAngle, whose first argument picks the conversion: 1 and 3 go between
 * radians and decimal degrees, 2 and 9 to 12 turn radians into packed degrees, and 4 to 8 turn
 * packed degrees into radians. A packed angle has its minutes in the first two decimals and its
 * seconds in the next two, so 57.1745 is 57 degrees, 17 minutes and 45 seconds. Success sets the
 * status to 0; failure sets it to -1 and returns 0.0.
 */
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Conv = LVRUTLConversionFunctions;

constexpr double kPi = 3.141592653589793;
constexpr double kDegree = kPi / 180.0;
constexpr double kArcSecond = kDegree / 3600.0;

// The status is preset to a value no conversion writes, so that a missing write shows.
constexpr int kUnwritten = 99;

TEST(AngleConversion, RadiansAndDecimalDegrees) {
    int status = kUnwritten;
    EXPECT_DOUBLE_EQ(Conv::ConvertRadianToAngle(1, kPi, &status), 180.0);
    EXPECT_EQ(status, 0);
    status = kUnwritten;
    EXPECT_DOUBLE_EQ(Conv::ConvertRadianToAngle(3, -90.0, &status), -kPi / 2.0);
    EXPECT_EQ(status, 0);
    // Plain arithmetic: a NaN passes through.
    EXPECT_TRUE(std::isnan(
        Conv::ConvertRadianToAngle(1, std::numeric_limits<double>::quiet_NaN(), &status)));
    EXPECT_EQ(status, 0);
}

TEST(AngleConversion, UnknownModesFail) {
    // 0 and 13 are the direct neighbours of the valid range 1 to 12.
    for (int mode : {0, 13, -1, 100}) {
        SCOPED_TRACE(mode);
        int status = kUnwritten;
        EXPECT_EQ(Conv::ConvertRadianToAngle(mode, 1.0, &status), 0.0);
        EXPECT_EQ(status, -1);
    }
}

TEST(AngleConversion, RadiansToPackedRoundsToWholeSeconds) {
    // The last rows tell the shifted modes apart: both 10 and 12 turn 0 into 90, but a quarter
    // turn brings 10 down to 0 and 12 up to 180.
    const struct {
        int mode;
        double radians;
        double packed;
    } cases[] = {
        // 57.29578 degrees is 57 17' 44.8", the seconds round to 45.
        {2, 1.0, 57.1745},
        {2, -1.0, -57.1745},
        {2, 0.0, 0.0},
        // 359 59' 59.6" carries through seconds, minutes and degrees to 0.
        {2, (359.0 + 59.0 / 60.0 + 59.6 / 3600.0) * kDegree, 0.0},
        // 10 59' 59.5" rounds up to 11 00' 00".
        {2, (10.0 + 59.0 / 60.0 + 59.5 / 3600.0) * kDegree, 11.0},
        // 720 degrees loses 360 only once.
        {2, 4.0 * kPi, 360.0},
        {9, 0.0, 270.0},
        {10, 0.0, 90.0},
        {10, kPi / 2.0, 0.0},
        {11, 0.0, 270.0},
        {12, 0.0, 90.0},
        {12, kPi / 2.0, 180.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " radians " << c.radians);
        int status = kUnwritten;
        // Exact equality asks for the very double of the literal, so a packed value put together
        // with a trace of rounding error would fail.
        EXPECT_EQ(Conv::ConvertRadianToAngle(c.mode, c.radians, &status), c.packed);
        EXPECT_EQ(status, 0);
    }
}

TEST(AngleConversion, PackedToRadians) {
    // 10.6060 is 10 degrees, 60 minutes and 60 seconds, that is 11 degrees and 1 minute. In
    // 10.59996 the decimals round to 6000, so 60 minutes join the 10 degrees and make 11.
    const struct {
        int mode;
        double packed;
        double radians;
    } cases[] = {
        {4, 57.1745, (57.0 + 17.0 / 60.0 + 45.0 / 3600.0) * kDegree},
        {4, -57.1745, -(57.0 + 17.0 / 60.0 + 45.0 / 3600.0) * kDegree},
        // 60 minutes and 60 seconds are accepted.
        {4, 10.6060, (11.0 + 1.0 / 60.0) * kDegree},
        // The decimals are rounded to four places; the degrees come from the value itself.
        {4, 10.59996, 11.0 * kDegree},
        {5, 270.0, 0.0},
        {6, 90.0, 0.0},
        {6, 0.0, kPi / 2.0},
        {7, 270.0, 0.0},
        {8, 90.0, 0.0},
        {8, 0.0, -kPi / 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " packed " << c.packed);
        int status = kUnwritten;
        EXPECT_NEAR(Conv::ConvertRadianToAngle(c.mode, c.packed, &status), c.radians, 1e-12);
        EXPECT_EQ(status, 0);
    }
    int status = kUnwritten;
    // 57.1745 came from rounding 44.8 seconds up to 45, so the way back gives slightly more than 1
    // radian.
    EXPECT_NEAR(Conv::ConvertRadianToAngle(4, 57.1745, &status), 1.0000009, 5e-8);
}

TEST(AngleConversion, PackedMinutesOrSecondsOverSixtyFail) {
    // 10.6100 has 61 minutes, 10.0061 has 61 seconds and 0.9999 has 99 of both; the negative rows
    // show that the sign does not hide the excess.
    for (double packed : {10.6100, -10.6100, 10.0061, -10.0061, 0.9999}) {
        SCOPED_TRACE(packed);
        int status = kUnwritten;
        EXPECT_EQ(Conv::ConvertRadianToAngle(4, packed, &status), 0.0);
        EXPECT_EQ(status, -1);
    }
}

TEST(AngleConversion, ShiftedModesUndoEachOther) {
    const struct {
        int to_packed;
        int from_packed;
    } pairs[] = {{2, 4}, {9, 5}, {10, 6}, {11, 7}, {12, 8}};
    for (const auto& pair : pairs) {
        for (double radians : {0.3, -0.3, 1.2}) {
            SCOPED_TRACE(testing::Message() << "modes " << pair.to_packed << " and "
                                            << pair.from_packed << ", radians " << radians);
            int status = kUnwritten;
            const double packed = Conv::ConvertRadianToAngle(pair.to_packed, radians, &status);
            ASSERT_EQ(status, 0);
            status = kUnwritten;
            const double back = Conv::ConvertRadianToAngle(pair.from_packed, packed, &status);
            ASSERT_EQ(status, 0);
            // Packing rounds to whole seconds, so a round trip may be off by half a second at
            // most.
            EXPECT_NEAR(back, radians, kArcSecond / 2.0);
        }
    }
}

TEST(AngleConversion, PackedModesRejectValuesWithoutDegrees) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 1e10 and -1e300 are finite but still refused as radians to pack, and NaN fails here although
    // mode 1 lets it through.
    const struct {
        int mode;
        double angle;
    } cases[] = {
        {2, inf},     {2, -inf}, {2, nan},  {9, nan}, {2, 1e10},
        {10, -1e300}, {4, inf},  {4, -inf}, {4, nan}, {7, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " angle " << c.angle);
        int status = kUnwritten;
        EXPECT_EQ(Conv::ConvertRadianToAngle(c.mode, c.angle, &status), 0.0);
        EXPECT_EQ(status, -1);
    }
}

TEST(AngleConversion, WidePackedAnglesKeepTheirFourDecimals) {
    int status = kUnwritten;
    // Near 1e10 neighbouring doubles lie about 0.000002 apart, so four decimals survive. 1e300 has
    // no fraction left and converts as whole degrees, while near 1.2e11 the spacing of about
    // 0.000015 still shows the 61 seconds that make the last case fail.
    EXPECT_DOUBLE_EQ(Conv::ConvertRadianToAngle(4, -10000000000.3045, &status),
                     -(10000000000.0 + 30.0 / 60.0 + 45.0 / 3600.0) * kDegree);
    EXPECT_EQ(status, 0);
    status = kUnwritten;
    EXPECT_DOUBLE_EQ(Conv::ConvertRadianToAngle(4, 1e300, &status), 1e300 * kDegree);
    EXPECT_EQ(status, 0);
    status = kUnwritten;
    EXPECT_EQ(Conv::ConvertRadianToAngle(4, 123456789012.0061, &status), 0.0);
    EXPECT_EQ(status, -1);
}

TEST(AngleConversion, NullStatusIsNotWritten) {
    EXPECT_EQ(Conv::ConvertRadianToAngle(2, 1.0, nullptr), 57.1745);
    // Without a status a failure looks like a valid 0.0, which mode 10 returns for a quarter turn.
    EXPECT_EQ(Conv::ConvertRadianToAngle(13, 1.0, nullptr), 0.0);
}

}  // namespace
