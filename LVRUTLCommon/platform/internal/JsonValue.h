// What the two JSON streams share inside the library: the JSON library's value type and the
// conversion of the platform's text to and from its strings. Never installed, so the JSON library
// stays out of what hosts compile.
#pragma once

#include <nlohmann/json.hpp>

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

}  // namespace lvrutl::internal
