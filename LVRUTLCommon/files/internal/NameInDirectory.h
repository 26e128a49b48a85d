// What the temporary directory and the temporary names share: the test that a name joined to a
// directory names an entry of that directory and nothing outside it.
#pragma once

#include <cstddef>
#include <string_view>

#include "LVRUTLCommon/platform/ZURUnicodeString.h"

namespace lvrutl::internal {

// Whether name, joined to a directory, stays in it: no '/' (an absolute path or more than one
// component), not "..", and no NUL, where the system would end the name and see what comes
// before it ("..\0x" is "..").
inline bool StaysInDirectory(const ZURUnicodeString& name) {
    const std::string_view text(name.ConvertToChar(),
                                static_cast<std::size_t>(name.GetLengthInByte()));
    return text.find('/') == std::string_view::npos && text.find('\0') == std::string_view::npos &&
           text != "..";
}

}  // namespace lvrutl::internal
