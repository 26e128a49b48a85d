/*
 * Checks how ParseUrl splits a URL into scheme, host, port and path, and which of the outputs it
 * writes when it fails. Each case starts with the four outputs holding a marker, calls the parser
 * once and compares the status and all four. A marker that is still there shows that the parser
 * never assigned that output, which an empty string could not show.
 */
#include "LVRUTLCommon/files/LVRUTLUrlParser.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr const char* kUntouched = "(untouched)";

struct UrlCase {
    const char* url;
    std::int32_t status;
    // What each output holds afterwards; kUntouched when it keeps the caller's value.
    const char* scheme;
    const char* host;
    const char* port;
    const char* path;
};

TEST(LVRUTLUrlParser, SplitsAndAssignsOnlyWhatEachStepReached) {
    constexpr std::int32_t kFail = -2147467259;  // hexadecimal 80004005
    static_assert(kFail == LVRUTLUrlParser::kFailure);
    const UrlCase cases[] = {
        {"http://example/data/file.txt", 0, "http", "example", "80", "data/file.txt"},
        {"https://server:8443/api?x=1", 0, "https", "server", "8443", "api?x=1"},
        {"https://server", 0, "https", "server", "443", kUntouched},
        {"http://server/", 0, "http", "server", "80", ""},
        {"http://server:/x", 0, "http", "server", "", "x"},
        {"ftp://server", kFail, "ftp", "server", kUntouched, kUntouched},
        {"ftp://server:21", 0, "ftp", "server", "21", kUntouched},
        {"HTTP://server", kFail, "HTTP", "server", kUntouched, kUntouched},
        {"://server", kFail, "", "server", kUntouched, kUntouched},
        {"https://server/a:b", kFail, kUntouched, kUntouched, kUntouched, kUntouched},
        {"http:///path", kFail, "http", "", kUntouched, kUntouched},
        {"http://:80/path", kFail, "http", "", kUntouched, kUntouched},
        {"http://", kFail, "http", "", kUntouched, kUntouched},
        {"server/path", kFail, kUntouched, kUntouched, kUntouched, kUntouched},
        {"http://server/a b", kFail, kUntouched, kUntouched, kUntouched, kUntouched},
        {" http://server", kFail, kUntouched, kUntouched, kUntouched, kUntouched},
        {"", kFail, kUntouched, kUntouched, kUntouched, kUntouched},
        // No user information: the first colon ends the host.
        {"http://user:pw@server/x", 0, "http", "user", "pw@server", "x"},
        {"http://a://b/c", 0, "http", "a", "", "/b/c"},
        {"s://h:1:2/p#f", 0, "s", "h", "1:2", "p#f"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        // Set again for each case, so that no output carries over from the one before.
        ZURUnicodeString scheme = kUntouched;
        ZURUnicodeString host = kUntouched;
        ZURUnicodeString port = kUntouched;
        ZURUnicodeString path = kUntouched;
        EXPECT_EQ(LVRUTLUrlParser::ParseUrl(c.url, scheme, host, port, path), c.status);
        EXPECT_EQ(scheme, c.scheme);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(path, c.path);
    }
}

}  // namespace
