// LVRUTLUrlParser: splits a URL of the form scheme://host[:port][/path] into its pieces, with the
// default ports of http and https. Nothing is decoded or normalised: no percent-decoding, no case
// folding, no user information, brackets or query handling. Stateless; any thread may call it.
#pragma once

#include <cstdint>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRUTLUrlParser {
public:
    LVRUTLUrlParser() = default;
    LVRUTLUrlParser& operator=(const LVRUTLUrlParser&) { return *this; }
    LVRUTLUrlParser& operator=(LVRUTLUrlParser&&) noexcept { return *this; }

    // The failure status (hexadecimal 80004005).
    static constexpr std::int32_t kFailure = -2147467259;

    // 0 when url splits: scheme is the text before the first "://", host the text after it up to
    // the first ':' or '/' after it, port the text between that ':' and the next '/' (or the end),
    // not checked to be digits, or without a ':' "80" for the scheme "http" and "443" for "https"
    // (letter case significant); path everything after that first '/', query and fragment
    // included. Without a '/', path is left as the caller had it.
    //
    // kFailure otherwise. With a space anywhere in url, no "://", or a ':' after the first '/'
    // (a colon in the path), nothing is assigned. An empty host, or no port for a scheme other
    // than http and https, fails after scheme and host have been assigned; port and path are then
    // left as they were.
    [[nodiscard]] static std::int32_t ParseUrl(ZURUnicodeString url, ZURUnicodeString& scheme,
                                               ZURUnicodeString& host, ZURUnicodeString& port,
                                               ZURUnicodeString& path);
};
