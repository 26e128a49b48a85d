// Fuzz target: LVRUTLUrlParser::ParseUrl on the input as it stands (any bytes, NUL included).
// Besides the sanitizers it checks where each piece comes from: on success the scheme, host, port
// and path are the substrings of the URL at the places the splitter names, and a path is only
// assigned when the URL has one; on failure port and path are never assigned, and a scheme and
// host that were are the URL's own.

#include "FuzzInput.h"

#include "LVRUTLCommon/files/LVRUTLUrlParser.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using lvrfuzz::Require;

std::string Text(const ZURUnicodeString& s) {
    return std::string(s.ConvertToChar(), static_cast<std::size_t>(s.GetLengthInByte()));
}

struct Pieces {
    std::string scheme;
    std::string host;
    std::string port;
    std::string path;
};

// The splitter's places, found with std::string: "://" first, then the first ':' and '/' after it.
void CheckSuccess(const std::string& url, const Pieces& got, const std::string& unassigned) {
    Require(url.find(' ') == std::string::npos, "a URL with a space never splits");
    const std::size_t separator = url.find("://");
    Require(separator != std::string::npos, "a URL that splits has a \"://\"");
    Require(got.scheme == url.substr(0, separator), "the scheme is the text before \"://\"");
    const std::size_t start = separator + 3;
    const std::size_t colon = url.find(':', start);
    const std::size_t slash = url.find('/', start);
    Require(colon == std::string::npos || slash == std::string::npos || colon < slash,
            "no colon after the first slash");
    const std::size_t hostEnd = std::min(colon, std::min(slash, url.size()));
    Require(!got.host.empty() && got.host == url.substr(start, hostEnd - start),
            "the host is the text up to the first colon or slash");
    if (colon != std::string::npos) {
        const std::size_t portEnd = std::min(slash, url.size());
        Require(got.port == url.substr(colon + 1, portEnd - colon - 1),
                "the port is the text between the colon and the slash");
    } else {
        Require((got.scheme == "http" && got.port == "80") ||
                    (got.scheme == "https" && got.port == "443"),
                "without a colon only http and https split, with their default ports");
    }
    if (slash != std::string::npos) {
        Require(got.path == url.substr(slash + 1), "the path is everything after the slash");
    } else {
        Require(got.path == unassigned, "without a slash the path keeps the caller's value");
    }
}

void CheckFailure(const std::string& url, const Pieces& got, const std::string& unassigned) {
    Require(got.port == unassigned && got.path == unassigned,
            "a failure assigns neither port nor path");
    const bool assigned = got.scheme != unassigned;
    Require(assigned == (got.host != unassigned), "scheme and host are assigned together");
    if (!assigned)
        return;
    const std::size_t separator = url.find("://");
    Require(separator != std::string::npos && got.scheme == url.substr(0, separator),
            "an assigned scheme is the text before \"://\"");
    Require(url.compare(separator + 3, got.host.size(), got.host) == 0,
            "an assigned host follows \"://\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    // What the outputs hold before the call: longer than the URL, so no piece of it looks the same.
    const std::string unassigned = "(unassigned)" + url;
    ZURUnicodeString scheme(unassigned.data(), unassigned.size());
    ZURUnicodeString host = scheme;
    ZURUnicodeString port = scheme;
    ZURUnicodeString path = scheme;
    const std::int32_t status = LVRUTLUrlParser::ParseUrl(ZURUnicodeString(url.data(), url.size()),
                                                          scheme, host, port, path);
    Require(status == 0 || status == LVRUTLUrlParser::kFailure, "one of the two statuses");
    const Pieces got{Text(scheme), Text(host), Text(port), Text(path)};
    if (status == 0) {
        CheckSuccess(url, got, unassigned);
    } else {
        CheckFailure(url, got, unassigned);
    }
    return 0;
}
