// ConvertRadianToAngle: radians, decimal degrees and the packed D.MMSS notation of surveying,
// where 57.1745 stands for 57 degrees 17 minutes 45 seconds.
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include "LVRUTLCommon/platform/internal/LocaleFreeText.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeHalvesPi = 4.71238898038469;
constexpr double kLargestInt = 2147483647.0;

enum class AngleConversion { kRadiansToDegrees, kDegreesToRadians, kToPacked, kFromPacked };

// The packed modes differ by a turn of the axes: sign * angle + offset applies to the radians
// before they are packed, and to the radians found when a packed angle is read.
struct AngleMode {
    int mode;
    AngleConversion conversion;
    double sign;
    double offset;
};

constexpr AngleMode kAngleModes[] = {
    {1, AngleConversion::kRadiansToDegrees, 1.0, 0.0},
    {3, AngleConversion::kDegreesToRadians, 1.0, 0.0},
    {2, AngleConversion::kToPacked, 1.0, 0.0},
    {9, AngleConversion::kToPacked, 1.0, kThreeHalvesPi},
    {10, AngleConversion::kToPacked, -1.0, kHalfPi},
    {11, AngleConversion::kToPacked, -1.0, kThreeHalvesPi},
    {12, AngleConversion::kToPacked, 1.0, kHalfPi},
    {4, AngleConversion::kFromPacked, 1.0, 0.0},
    {5, AngleConversion::kFromPacked, 1.0, -kThreeHalvesPi},
    {6, AngleConversion::kFromPacked, -1.0, kHalfPi},
    {7, AngleConversion::kFromPacked, -1.0, kThreeHalvesPi},
    {8, AngleConversion::kFromPacked, 1.0, -kHalfPi},
};

const AngleMode* FindAngleMode(int mode) {
    for (const AngleMode& row : kAngleModes) {
        if (row.mode == mode)
            return &row;
    }
    return nullptr;
}

// Seconds are rounded to whole seconds, and a rounding that reaches 60 carries into the minutes
// and degrees. Fails when the degrees do not fit an int (huge, infinite or NaN radians).
std::optional<double> RadiansToPacked(double radians) {
    const double angle = std::fabs(radians) * 180.0 / kPi;
    double degrees = std::floor(angle);
    const double exact_minutes = (angle - degrees) * 60.0;
    double minutes = std::floor(exact_minutes);
    double seconds = std::floor((exact_minutes - minutes) * 60.0 + 0.5);
    if (seconds >= 60.0) {
        seconds = 0.0;
        minutes += 1.0;
    }
    if (minutes >= 60.0) {
        minutes = 0.0;
        degrees += 1.0;
    }
    if (degrees >= 360.0)
        degrees -= 360.0;
    if (!(degrees <= kLargestInt))
        return std::nullopt;
    const std::string text = lvrutl::internal::FormatLocaleFree(
        "%c%d.%02d%02d", radians < 0.0 ? '-' : ' ', static_cast<int>(degrees),
        static_cast<int>(minutes), static_cast<int>(seconds));
    return lvrutl::internal::StrtodLocaleFree(text.c_str(), nullptr);
}

double TwoDigits(const std::string& text, std::size_t at) {
    return (text[at] - '0') * 10.0 + (text[at + 1] - '0');
}

// Minutes and seconds are the four decimals of the value rounded to four places. They are taken
// from the end of the printed text, which also holds for magnitudes too wide for the 16-character
// field. Fails when either is over 60, and for infinities and NaN, which have no digits.
std::optional<double> PackedToRadians(double packed) {
    if (!std::isfinite(packed))
        return std::nullopt;
    const std::string text = lvrutl::internal::FormatLocaleFree("%16.4f", packed);
    const std::size_t first_decimal = text.size() - 4;
    double minutes = TwoDigits(text, first_decimal);
    double seconds = TwoDigits(text, first_decimal + 2);
    if (minutes > 60.0 || seconds > 60.0)
        return std::nullopt;
    if (packed < 0.0) {
        minutes = -minutes;
        seconds = -seconds;
    }
    const double degrees = std::trunc(packed);
    return (degrees + minutes / 60.0 + seconds / 3600.0) * kPi / 180.0;
}

std::optional<double> ConvertAngle(const AngleMode& row, double angle) {
    switch (row.conversion) {
        case AngleConversion::kRadiansToDegrees:
            return angle * 180.0 / kPi;
        case AngleConversion::kDegreesToRadians:
            return angle * kPi / 180.0;
        case AngleConversion::kToPacked:
            return RadiansToPacked(row.sign * angle + row.offset);
        case AngleConversion::kFromPacked: {
            const std::optional<double> radians = PackedToRadians(angle);
            if (!radians)
                return std::nullopt;
            return row.sign * *radians + row.offset;
        }
    }
    return std::nullopt;
}

}  // namespace

double LVRUTLConversionFunctions::ConvertRadianToAngle(int mode, double angle, int* status) {
    const AngleMode* row = FindAngleMode(mode);
    const std::optional<double> result = row == nullptr ? std::nullopt : ConvertAngle(*row, angle);
    if (status != nullptr)
        *status = result ? 0 : -1;
    return result.value_or(0.0);
}
