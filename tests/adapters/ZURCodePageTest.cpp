#include "LVRUTLCommon/adapters/ZURCodePage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct Base64Case {
    std::string bytes;
    const char* text;
};

const Base64Case kCases[] = {
    {"", ""},
    {"M", "TQ=="},
    {"Ma", "TWE="},
    {"Man", "TWFu"},
    {std::string("\x00\xff\x7f\x80", 4), "AP9/gA=="},
    {"\xfb\xef\xbe", "++++"},
    {"\xff\xff\xff", "////"},
};

// Results are arrays of new[], released with delete[]: the address sanitizer checks the pairing.
TEST(ZURCodePage, ConvertsBytesToBase64AndBack) {
    for (const Base64Case& c : kCases) {
        SCOPED_TRACE(c.text);
        char* text = nullptr;
        ASSERT_TRUE(ZURCodePage::ConvertToBase64(c.bytes.data(),
                                                 static_cast<std::uint32_t>(c.bytes.size()), text));
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        delete[] text;

        unsigned char* data = nullptr;
        std::uint32_t size = 99;
        ASSERT_TRUE(ZURCodePage::ConvertFromBase64(c.text, data, size));
        ASSERT_EQ(size, c.bytes.size());
        EXPECT_EQ(data == nullptr, c.bytes.empty());
        if (size > 0) {
            EXPECT_EQ(std::memcmp(data, c.bytes.data(), size), 0);
        }
        delete[] data;
    }
}

TEST(ZURCodePage, RefusalsLeaveTheOutputsUntouched) {
    char marker[] = "kept";
    char* text = marker;
    EXPECT_FALSE(ZURCodePage::ConvertToBase64(nullptr, 1, text));
    // Only three bytes lie behind the pointer: a refused size is never read.
    EXPECT_FALSE(ZURCodePage::ConvertToBase64("abc", ZURCodePage::kMaxBase64Bytes + 1, text));
    EXPECT_EQ(text, marker);

    unsigned char byte = 0;
    unsigned char* data = &byte;
    std::uint32_t size = 7;
    EXPECT_FALSE(ZURCodePage::ConvertFromBase64(nullptr, data, size));
    EXPECT_EQ(data, &byte);
    EXPECT_EQ(size, 7U);
}

// The decoded array is sized from the text: a text of many groups, and one whose every other
// character is outside the alphabet, fill it exactly.
TEST(ZURCodePage, LongTextsDecodeWhole) {
    std::string bytes(3001, '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>(k * 7);
    char* text = nullptr;
    ASSERT_TRUE(ZURCodePage::ConvertToBase64(bytes.data(), 3001, text));
    std::string spaced;
    for (const char* c = text; *c != '\0'; ++c)
        spaced += std::string(1, *c) + "\n";
    for (const char* input : {static_cast<const char*>(text), spaced.c_str()}) {
        unsigned char* data = nullptr;
        std::uint32_t size = 0;
        ASSERT_TRUE(ZURCodePage::ConvertFromBase64(input, data, size));
        ASSERT_EQ(size, 3001U);
        EXPECT_EQ(std::memcmp(data, bytes.data(), size), 0);
        delete[] data;
    }
    delete[] text;
}

}  // namespace
