/*
 * Cuts a URL into pieces by searching for its separators and taking the text between them. All
 * positions are found and checked for order before the first output is written; the port then
 * comes from the text or from the scheme's default.
 */
#include "LVRUTLCommon/files/LVRUTLUrlParser.h"

namespace {

constexpr int kForward = 1;
constexpr int kSchemeSeparatorLength = 3;  // "://"

// The port a scheme has when the URL names none; empty when it has no default.
ZURUnicodeString DefaultPort(const ZURUnicodeString& scheme) {
    if (scheme.SortCompare("http") == 0)
        return "80";
    if (scheme.SortCompare("https") == 0)
        return "443";
    return ZURUnicodeString();
}

}  // namespace

// url := scheme "://" host [ ":" port ] [ "/" path ]
std::int32_t LVRUTLUrlParser::ParseUrl(ZURUnicodeString url, ZURUnicodeString& scheme,
                                       ZURUnicodeString& host, ZURUnicodeString& port,
                                       ZURUnicodeString& path) {
    if (url.SearchSubString(" ", 0, kForward) >= 0)
        return kFailure;
    const int separator = url.SearchSubString("://", 0, kForward);
    if (separator < 0)
        return kFailure;
    const int start = separator + kSchemeSeparatorLength;
    const int colon = url.SearchSubString(":", start, kForward);
    const int slash = url.SearchSubString("/", start, kForward);
    if (colon >= 0 && slash >= 0 && colon > slash)
        return kFailure;
    const int end = url.GetLengthInChar();
    const int hostEnd = colon >= 0 ? colon : (slash >= 0 ? slash : end);

    scheme = url.SubString(0, separator);
    host = url.SubString(start, hostEnd - start);
    if (host.GetLengthInChar() == 0)
        return kFailure;
    if (colon >= 0) {
        const int portEnd = slash >= 0 ? slash : end;
        port = url.SubString(colon + 1, portEnd - colon - 1);
    } else {
        // Looked up by the scheme just assigned above, so this must come after that assignment.
        const ZURUnicodeString defaultPort = DefaultPort(scheme);
        if (defaultPort.GetLengthInChar() == 0)
            return kFailure;
        port = defaultPort;
    }
    if (slash >= 0)
        path = url.SubString(slash + 1, -1);
    return 0;
}
