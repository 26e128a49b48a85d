#include "LVRUTLCommon/adapters/LVRUTLJsonAdapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "LVRUTLCommon/platform/JSONJException.h"
#include "LVRUTLCommon/platform/JSONJIStream.h"
#include "LVRUTLCommon/platform/JSONJOStream.h"

namespace {

using Adapter = LVRUTLJsonAdapter;

JSON::JIStream Parsed(const std::string& text) {
    JSON::JIStream stream;
    EXPECT_TRUE(stream.Parse(ZURUnicodeString(text.data(), text.size()), /*strict=*/true)) << text;
    return stream;
}

TEST(LVRUTLJsonAdapter, AnEmptyStringIsWrittenLikeAnyOther) {
    JSON::JOStream out;
    Adapter::WriteString(out, "name", "");
    EXPECT_EQ(out.ToString(), "{\"name\":\"\"}");
    ZURUnicodeString s = "old";
    EXPECT_EQ(Adapter::ReadString(Parsed("{\"name\":\"\"}"), "name", s), 0);
    EXPECT_EQ(s, "");
}

// The Base64 text inside the JSON is what peers read: single-line, padded, standard alphabet.
TEST(LVRUTLJsonAdapter, ABufferTravelsAsBase64Text) {
    JSON::JOStream out;
    Adapter::WriteBuffer(out, "a", "Man", 3);
    Adapter::WriteBuffer(out, "b", "\xfb\xff", 2);
    Adapter::WriteBuffer(out, "c", nullptr, 0);
    EXPECT_EQ(out.ToString(), "{\"a\":\"TWFu\",\"b\":\"+/8=\",\"c\":\"\"}");
}

// Text that decodes to nothing reads as a present, empty buffer; characters outside the
// alphabet are skipped.
TEST(LVRUTLJsonAdapter, ReadBufferDecodesLeniently) {
    const JSON::JIStream in = Parsed(R"({"empty":"","noise":"*!=","spaced":"T W\nF u"})");
    const struct {
        const char* key;
        const char* bytes;
    } cases[] = {{"empty", ""}, {"noise", ""}, {"spaced", "Man"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        int marker = 0;
        const void* data = &marker;
        unsigned long long size = 99;
        ASSERT_EQ(Adapter::ReadBuffer(in, c.key, data, size), 0);
        ASSERT_EQ(size, std::strlen(c.bytes));
        if (size == 0) {
            EXPECT_EQ(data, nullptr);
        } else {
            EXPECT_EQ(std::memcmp(data, c.bytes, size), 0);
        }
        Adapter::FreeBuffer(data);
    }
}

// A count that does not fit 32 bits would be cut to its low bits: 2^32 + 3 would write the first
// three bytes as if they were the buffer. Such sizes are refused before anything is read, so
// the three bytes behind the pointer are all there is.
TEST(LVRUTLJsonAdapter, WriteBufferRefusesWhatTheConversionCannotCount) {
    const unsigned long long refused[] = {
        (1ULL << 32) + 3,
        1ULL << 32,
        ~0ULL,
        LVRUTLJsonAdapter::kMaxBufferSize + 1,
    };
    for (unsigned long long size : refused) {
        SCOPED_TRACE(size);
        JSON::JOStream out;
        Adapter::WriteBuffer(out, "big", "abc", size);
        EXPECT_EQ(out.ToString(), "{}");
    }
    JSON::JOStream out;
    Adapter::WriteBuffer(out, "none", nullptr, 5);  // no bytes behind the size: no encoding
    EXPECT_EQ(out.ToString(), "{}");
}

// A value of another type makes the stream's reader throw; the exception reaches the caller,
// the out-parameter is untouched, and the adapter's copy of the key (too long to live inside the
// string object) is released on the way: the leak checker of the address sanitizer would report
// it otherwise.
TEST(LVRUTLJsonAdapter, AThrowingReaderPassesThroughAndReleasesTheKey) {
    const std::string key(200, 'k');
    const JSON::JIStream in = Parsed("{\"" + key + "\":\"text\",\"n\":1}");
    const ZURUnicodeString longKey(key.data(), key.size());

    int i = 7;
    EXPECT_THROW(Adapter::ReadInt(in, longKey, i), JSON::JException);
    EXPECT_EQ(i, 7);
    std::vector<double> doubles = {7};
    EXPECT_THROW(Adapter::ReadDoubleArray(in, longKey, doubles), JSON::JException);
    EXPECT_EQ(doubles, std::vector<double>{7});
    int marker = 0;
    const void* data = &marker;
    unsigned long long size = 7;
    EXPECT_THROW(Adapter::ReadBuffer(in, "n", data, size), JSON::JException);
    EXPECT_EQ(data, &marker);
    EXPECT_EQ(size, 7U);
}

// A key holding null exists: the adapter hands the read to the stream, which refuses the type.
TEST(LVRUTLJsonAdapter, ANullValueIsPresentNotMissing) {
    const JSON::JIStream in = Parsed(R"({"nothing":null})");
    bool b = false;
    EXPECT_THROW(Adapter::ReadBool(in, "nothing", b), JSON::JException);
}

// NaN and the infinities travel as the strings "NaN", "Infinity" and "-Infinity", alone and in
// arrays, and come back as the doubles; a null where a double is read is NaN.
TEST(LVRUTLJsonAdapter, DoublesThatAreNotFiniteComeBack) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    JSON::JOStream out;
    Adapter::WriteDouble(out, "inf", inf);
    Adapter::WriteDouble(out, "nan", nan);
    Adapter::WriteDoubleArray(out, "series", {1.5, nan, 2.5, -inf});
    EXPECT_EQ(out.ToString(),
              R"({"inf":"Infinity","nan":"NaN","series":[1.5,"NaN",2.5,"-Infinity"]})");

    const JSON::JIStream in = Parsed(out.ToString().ConvertToChar());
    double value = 0.0;
    ASSERT_EQ(Adapter::ReadDouble(in, "inf", value), 0);
    EXPECT_EQ(value, inf);
    ASSERT_EQ(Adapter::ReadDouble(in, "nan", value), 0);
    EXPECT_TRUE(std::isnan(value));
    std::vector<double> series;
    ASSERT_EQ(Adapter::ReadDoubleArray(in, "series", series), 0);
    ASSERT_EQ(series.size(), 4u);
    EXPECT_EQ(series[0], 1.5);
    EXPECT_TRUE(std::isnan(series[1]));
    EXPECT_EQ(series[2], 2.5);
    EXPECT_EQ(series[3], -inf);

    const JSON::JIStream earlier = Parsed(R"({"d":null,"ds":[1.5,null,2.5]})");
    ASSERT_EQ(Adapter::ReadDouble(earlier, "d", value), 0);
    EXPECT_TRUE(std::isnan(value));
    ASSERT_EQ(Adapter::ReadDoubleArray(earlier, "ds", series), 0);
    ASSERT_EQ(series.size(), 3u);
    EXPECT_TRUE(std::isnan(series[1]));
    EXPECT_EQ(series[2], 2.5);
}

// A million brackets: the stream refuses the text, without a stack overflow while parsing it or
// while dropping what it had built, and every key then reads as missing.
TEST(LVRUTLJsonAdapter, DeeplyNestedTextIsRefusedCleanly) {
    const std::size_t depth = 1000000;
    const std::string balanced =
        "{\"n\":1,\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    const std::string objects = "{\"n\":1,\"deep\":" + [] {
        std::string nested;
        for (std::size_t k = 0; k < depth; ++k)
            nested += "{\"a\":";
        return nested + "1" + std::string(depth, '}');
    }() + "}";
    const std::string unclosed = "{\"n\":1,\"deep\":" + std::string(depth, '[');
    for (const std::string* text : {&balanced, &objects, &unclosed}) {
        JSON::JIStream in;
        EXPECT_FALSE(in.Parse(ZURUnicodeString(text->data(), text->size()), /*strict=*/false));
        int n = 7;
        EXPECT_EQ(Adapter::ReadInt(in, "n", n), -1);
        EXPECT_EQ(n, 7);
    }
}

}  // namespace
