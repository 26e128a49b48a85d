// How lvrcalc writes numbers and values: integers in decimal, reals by default as the shortest
// text that reads back as the same double ("0.684", never "0.6840000000000001"), or by a printf
// format of the user's (--ofmt). The same texts decide which fields are typed numbers
// (FieldValue.h). Immutable after construction; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct LVRUTLExprValue;

namespace lvrcalc {

std::string IntegerText(int value);
// The shortest text that reads back as real; with decimalComma a comma in place of the point.
std::string ShortestRealText(double real, bool decimalComma);

// A number read from the text that lvrcalc writes for it.
struct WrittenNumber {
    // Decimal: no number is written so, but the text is a plain decimal ("8.0", "0042") and
    // reads as a finite real. None: no number is written so; whether the text reads as one is
    // not known.
    enum class Type { None, Integer, Real, Decimal };
    Type type = Type::None;
    int integer = 0;
    double real = 0.0;
};

// The number whose text is exactly text: an int as IntegerText writes it, else a real as
// ShortestRealText writes it with a point; type None or Decimal when no number is written so. A
// plain decimal ("12.345", "-7", "0.5") is decided from its digits, which is several times
// cheaper than reading it and writing it back; text that starts with neither a digit nor a minus
// is no number at once; any other text is read and written back.
WrittenNumber ReadWrittenNumber(std::string_view text);

class ValueText {
public:
    ValueText() = default;

    // Why format cannot write reals, empty when it can: it must hold exactly one conversion of
    // a double (%f, %e, %g or their capitals, with flags, a width and a precision of at most
    // 1074) and no other %, apart from %%.
    static std::string FormatProblem(const std::string& format);
    // A writer whose reals follow format; nothing when FormatProblem tells of one.
    static std::optional<ValueText> WithFormat(const std::string& format, bool decimalComma);
    static ValueText Shortest(bool decimalComma);

    // Appends the text of value to out: nothing for null, "true"/"false", the integer, the real
    // as configured, or a string's whole text (NUL bytes included).
    void Append(std::string& out, LVRUTLExprValue* value) const;
    std::string Real(double real) const;
    // Appends the text of real, as Real gives it.
    void AppendReal(std::string& out, double real) const;

private:
    std::string format_;  // empty: the shortest text
    bool decimalComma_ = false;
};

}  // namespace lvrcalc
