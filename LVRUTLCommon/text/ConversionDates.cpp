// ISO 8601 calendar dates and Julian Day Numbers, in the proleptic Gregorian calendar, for the
// years 1 to 9999 that a four-digit year can write.
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include "LVRUTLCommon/platform/internal/LocaleFreeText.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

namespace {

struct CivilDate {
    int year;
    int month;
    int day;
};

// Days are counted from 0000-03-01 in 400-year eras of 146097 days. Starting the year in March
// puts the leap day at the end of the counted year, so month lengths follow a fixed pattern.
constexpr int kJulianOfYearZeroMarchFirst = 1721120;
constexpr int kDaysPerEra = 146097;
constexpr std::size_t kDateTextSize = sizeof "YYYY-MM-DD";

constexpr int JulianFromCivil(CivilDate date) {
    const int year = date.month <= 2 ? date.year - 1 : date.year;
    const int era = year / 400;
    const int year_of_era = year - era * 400;
    const int month_from_march = date.month > 2 ? date.month - 3 : date.month + 9;
    const int day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return kJulianOfYearZeroMarchFirst + era * kDaysPerEra + day_of_era;
}

constexpr int kFirstJulian = JulianFromCivil({1, 1, 1});
constexpr int kLastJulian = JulianFromCivil({9999, 12, 31});
static_assert(JulianFromCivil({2000, 1, 1}) == 2451545, "day count anchored at 2000-01-01");
static_assert(JulianFromCivil({1970, 1, 1}) == 2440588, "day count anchored at 1970-01-01");

// The inverse of JulianFromCivil for days from kFirstJulian on.
CivilDate CivilFromJulian(int julian) {
    const int days = julian - kJulianOfYearZeroMarchFirst;
    const int era = days / kDaysPerEra;
    const int day_of_era = days - era * kDaysPerEra;
    const int year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int month_from_march = (5 * day_of_year + 2) / 153;
    const int day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
    const int month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
    const int year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year))
        return 29;
    return kDays[month - 1];
}

// Reads exactly `count` decimal digits; stops at the first other character, the NUL included.
bool ReadDigits(const char* text, int count, int* value) {
    int read = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        read = read * 10 + (text[i] - '0');
    }
    *value = read;
    return true;
}

// date := digit{4} '-' digit{2} '-' digit{2} end, naming a day that exists.
std::optional<CivilDate> ReadIsoDate(const char* text) {
    CivilDate date{};
    if (!ReadDigits(text, 4, &date.year) || text[4] != '-' ||
        !ReadDigits(text + 5, 2, &date.month) || text[7] != '-' ||
        !ReadDigits(text + 8, 2, &date.day) || text[10] != '\0') {
        return std::nullopt;
    }
    if (date.year < 1 || date.month < 1 || date.month > 12)
        return std::nullopt;
    if (date.day < 1 || date.day > DaysInMonth(date.year, date.month))
        return std::nullopt;
    return date;
}

}  // namespace

int LVRUTLConversionFunctions::ConvertDateStrToJulian(const char* date, int* julian) {
    if (date == nullptr || julian == nullptr)
        return -1;
    const std::optional<CivilDate> read = ReadIsoDate(date);
    if (!read)
        return -1;
    *julian = JulianFromCivil(*read);
    return 0;
}

int LVRUTLConversionFunctions::ConvertJulianToDateStr(int julian, char* buffer, unsigned int size) {
    if (buffer == nullptr || size < kDateTextSize)
        return -1;
    if (julian < kFirstJulian || julian > kLastJulian)
        return -1;
    const CivilDate date = CivilFromJulian(julian);
    const std::string text =
        lvrutl::internal::FormatLocaleFree("%04d-%02d-%02d", date.year, date.month, date.day);
    std::memcpy(buffer, text.c_str(), kDateTextSize);
    return 0;
}
