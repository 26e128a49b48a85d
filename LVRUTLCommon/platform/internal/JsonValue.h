// What the two JSON streams share inside the library: the JSON library's value type and the
// conversion of the platform's text to and from its strings. Never installed, so the JSON library
// stays out of what hosts compile.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "LVRUTLCommon/platform/ZURUnicodeString.h"

namespace lvrutl::internal {

using JsonValue = nlohmann::json;

inline std::string ToJsonString(const ZURUnicodeString& s) {
    return std::string(s.ConvertToChar(), static_cast<std::size_t>(s.GetLengthInByte()));
}

inline ZURUnicodeString FromJsonString(const std::string& s) {
    return ZURUnicodeString(s.data(), s.size());
}

// JSON has no number for NaN and the infinities. They travel as these strings, the convention
// of protobuf's JSON mapping, so that a double written is a double read. In the order NaN,
// +infinity, -infinity, which DoubleValue relies on.
struct NonFiniteName {
    double value;
    const char* name;
};
inline constexpr NonFiniteName kNonFiniteNames[] = {
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    {std::numeric_limits<double>::infinity(), "Infinity"},
    {-std::numeric_limits<double>::infinity(), "-Infinity"},
};

// A finite value as a JSON number, any other as its string.
inline JsonValue DoubleValue(double value) {
    if (std::isfinite(value))
        return JsonValue(value);
    if (std::isnan(value))
        return JsonValue(kNonFiniteNames[0].name);
    return JsonValue(value > 0 ? kNonFiniteNames[1].name : kNonFiniteNames[2].name);
}

// The double that text names, or nothing when it is not one of the names above.
inline std::optional<double> NonFiniteNamed(const std::string& text) {
    for (const NonFiniteName& entry : kNonFiniteNames) {
        if (text == entry.name)
            return entry.value;
    }
    return std::nullopt;
}

}  // namespace lvrutl::internal
