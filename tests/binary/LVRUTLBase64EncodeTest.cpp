/*
 * Checks the Base64 encoder in its two forms, from buffer to buffer and from stream to stream.
 * Fixed pairs of bytes and text pin down the buffer form, and the stream form is then compared
 * with the text for the same bytes over many block sizes and lengths. The remaining tests cover
 * lengths that are refused, one encoder used several times, and an input stream that cannot be
 * read.
 */
#include "LVRUTLCommon/binary/LVRUTLBase64_Encode.h"

#include "binary/Base64TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

namespace {

using lvrtest::Base64Encoded;
using lvrtest::Base64EncodedByStream;
using lvrtest::SampleBytes;

struct EncodeCase {
    // A std::string, so that three zero bytes count as input instead of ending it.
    std::string bytes;
    const char* text;
};

TEST(Base64Encode, EncodesWholeBuffersWithPaddingAndNothingAfter) {
    const EncodeCase cases[] = {
        {"", ""},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string(3, '\0'), "AAAA"},
        {"\xff\xff\xff", "////"},
        {"\xfb\xef\xbe", "++++"},
        {"\x80\x7f", "gH8="},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        // Four marks follow the space for the text, so a terminator or any other byte written
        // after it shows: "M" must leave "TQ==####".
        std::string out(text.size() + 4, '#');
        const int written = LVRUTLBase64_Encode().Encode(
            c.bytes.data(), static_cast<int>(c.bytes.size()), out.data());
        EXPECT_EQ(written, static_cast<int>(text.size()));
        EXPECT_EQ(out, text + "####");
    }
}

// 33 groups and one byte: the alphabet only, no line break, then the padding.
TEST(Base64Encode, LongInputGivesOneLine) {
    const std::string text = Base64Encoded(SampleBytes(100));
    // 100 bytes make 34 groups of 4 characters, 136 in all. The last group has two characters for
    // its single byte, so the padding starts at 134.
    EXPECT_EQ(text.size(), 136u);
    EXPECT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
        134u);
    EXPECT_EQ(text.substr(134), "==");
}

TEST(Base64Encode, LengthOutsideWhatTheCountCanHoldWritesNothing) {
    // The text is longer than its input, so its length outgrows the int result before the input
    // length does. The refusal must come before any access, as both arrays hold only four bytes.
    for (const int length : {-1, INT_MIN, LVRUTLBase64_Encode::kMaxLength + 1, INT_MAX}) {
        SCOPED_TRACE(length);
        char in[4] = "Man";
        char out[4] = {'#', '#', '#', '#'};
        EXPECT_EQ(LVRUTLBase64_Encode().Encode(in, length, out), 0);
        EXPECT_EQ(std::string(out, 4), "####");
    }
}

// Every buffer size cuts the input at different points of its groups, the smallest ones inside
// every group; sizes below 2 work as 2.
TEST(Base64Encode, StreamGivesTheWholeBufferTextAtAnyBufferSize) {
    for (const int bufferSize : {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 7, 64, 16777216}) {
        // Lengths 0 to 40 include all three remainders by 3, and so endings with no, one and two
        // padding characters.
        for (std::size_t length = 0; length <= 40; ++length) {
            SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", length " +
                         std::to_string(length));
            const std::string bytes = SampleBytes(length);
            EXPECT_EQ(Base64EncodedByStream(bytes, bufferSize), Base64Encoded(bytes));
        }
    }
}

TEST(Base64Encode, EachConversionStartsAfresh) {
    // One encoder serves all three calls. "M" ends inside a group, and a byte kept from it would
    // shift the texts that follow.
    LVRUTLBase64_Encode encoder(2);
    const auto byStream = [&encoder](const char* bytes) {
        std::istringstream in(bytes);
        std::ostringstream out;
        encoder.Encode(in, out);
        return out.str();
    };
    EXPECT_EQ(byStream("M"), "TQ==");
    char text[4];
    EXPECT_EQ(encoder.Encode("Ma", 2, text), 4);
    EXPECT_EQ(std::string(text, 4), "TWE=");
    EXPECT_EQ(byStream("Man"), "TWFu");
}

TEST(Base64Encode, StreamThatCannotBeReadGivesNoText) {
    std::istringstream in("Man");
    // With failbit set, reads extract nothing, although the buffer still holds "Man".
    in.setstate(std::ios_base::failbit);
    std::ostringstream out;
    LVRUTLBase64_Encode().Encode(in, out);
    EXPECT_EQ(out.str(), "");
}

}  // namespace
