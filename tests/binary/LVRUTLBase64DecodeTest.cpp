#include "LVRUTLCommon/binary/LVRUTLBase64_Decode.h"

#include "binary/Base64TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

namespace {

using lvrtest::Base64DecodedByStream;
using lvrtest::Base64Encoded;
using lvrtest::SampleBytes;

constexpr const char* kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeCase {
    std::string text;
    std::string bytes;
};

// Each text decoded whole and with a buffer of 2, which cuts it after every second character.
TEST(Base64Decode, DecodesLenientlyInAnyBlocks) {
    const DecodeCase cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWE", "Ma"},
        {"", ""},
        // The bits of an incomplete group are dropped.
        {"T", ""},
        {"TWFuT", "Man"},
        // Padding ends nothing: the next group goes on filling the open one.
        {"TQ==TQ==", "M\x04\xd0"},
        {"=TW=Fu=", "Man"},
        // Everything outside the alphabet is skipped.
        {"TW\r\nFu\n", "Man"},
        {" T W\tF u ", "Man"},
        {"T\x80W\xff"
         "F*u",
         "Man"},
        {"TW-_Fu", "Man"},
        {"Zm9v\r\nYmFy\r\n", "foobar"},
        {"////", "\xff\xff\xff"},
        {"++++", "\xfb\xef\xbe"},
        {"AAAA", std::string(3, '\0')},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64DecodedByStream(c.text, 16777216), c.bytes);
        EXPECT_EQ(Base64DecodedByStream(c.text, 2), c.bytes);
    }
}

// "AAA" followed by a character c gives a fourth 6-bit value exactly when c is in the alphabet,
// and then that value is c's position in it.
TEST(Base64Decode, AlphabetCharactersAndNoOthersHaveValues) {
    const std::string alphabet = kAlphabet;
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const char c = static_cast<char>(code);
        const std::string bytes = Base64DecodedByStream(std::string("AAA") + c, 16);
        const std::size_t value = alphabet.find(c);
        if (value == std::string::npos || c == '\0') {
            EXPECT_EQ(bytes, std::string(2, '\0'));
        } else {
            EXPECT_EQ(bytes, std::string(2, '\0') + static_cast<char>(value));
        }
    }
}

TEST(Base64Decode, RoundTripsThroughTheEncoderAtAnyBufferSize) {
    for (const int bufferSize : {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 7, 76, 77, 16777216}) {
        for (std::size_t length = 0; length <= 40; ++length) {
            SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", length " +
                         std::to_string(length));
            const std::string bytes = SampleBytes(length);
            EXPECT_EQ(Base64DecodedByStream(Base64Encoded(bytes), bufferSize), bytes);
        }
    }
}

// Text broken into lines of 76 characters, as mail and PEM files carry it.
TEST(Base64Decode, LineBrokenTextGivesTheBytesAtAnyBufferSize) {
    const std::string bytes = SampleBytes(1000);
    const std::string text = Base64Encoded(bytes);
    std::string lines;
    for (std::size_t at = 0; at < text.size(); at += 76) {
        lines += text.substr(at, 76) + "\r\n";
    }
    for (const int bufferSize : {2, 3, 75, 76, 77, 78, 79, 4096}) {
        SCOPED_TRACE(bufferSize);
        EXPECT_EQ(Base64DecodedByStream(lines, bufferSize), bytes);
    }
}

// An open group from one conversion is not continued by the next: "WFu" alone is "X[".
TEST(Base64Decode, EachConversionStartsAfresh) {
    LVRUTLBase64_Decode decoder(2);
    const auto decode = [&decoder](const char* text) {
        std::istringstream in(text);
        std::ostringstream out;
        decoder.Decode(in, out);
        return out.str();
    };
    EXPECT_EQ(decode("T"), "");
    EXPECT_EQ(decode("WFu"), "X[");
}

TEST(Base64Decode, StreamThatCannotBeReadGivesNoBytes) {
    std::istringstream in("TWFu");
    in.setstate(std::ios_base::failbit);
    std::ostringstream out;
    LVRUTLBase64_Decode().Decode(in, out);
    EXPECT_EQ(out.str(), "");
}

}  // namespace
