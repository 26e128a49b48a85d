// Fuzz target: the Base64 encoder and decoder. The input is two 4-byte numbers that choose the
// buffer sizes of the stream conversions, then the bytes to encode, which are also decoded as
// text. A buffer size of 2 runs the block steps' machines alone (no block holds a whole group
// there); a buffer as large as the input runs their fast paths over it in one block. So comparing
// the two checks that the fast paths give what the machines give, and every other size cuts the
// input at other points of its groups. Every buffer is a heap block of exactly its size, so the
// address sanitizer sees any read or write past one.

#include "FuzzInput.h"

#include "LVRUTLCommon/binary/LVRUTLBase64_Decode.h"
#include "LVRUTLCommon/binary/LVRUTLBase64_Encode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace {

using lvrfuzz::Require;

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string EncodeWhole(const std::string& bytes) {
    const int length = static_cast<int>(bytes.size());
    const std::unique_ptr<char[]> in(new char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), in.get());
    const auto size = static_cast<std::size_t>((length + 2) / 3 * 4);
    const std::unique_ptr<char[]> text(new char[size]);
    const int written = LVRUTLBase64_Encode().Encode(in.get(), length, text.get());
    Require(written >= 0 && static_cast<std::size_t>(written) == size,
            "whole-buffer encoding writes 4 characters for every 3 bytes begun");
    return std::string(text.get(), size);
}

std::string EncodeStream(const std::string& bytes, int bufferSize) {
    std::istringstream in(bytes);
    std::ostringstream out;
    LVRUTLBase64_Encode(bufferSize).Encode(in, out);
    return out.str();
}

std::string DecodeStream(const std::string& text, int bufferSize) {
    std::istringstream in(text);
    std::ostringstream out;
    LVRUTLBase64_Decode(bufferSize).Decode(in, out);
    return out.str();
}

int WholeBuffer(const std::string& input) {
    return std::max(2, static_cast<int>(input.size()));
}

void CheckEncoding(const std::string& bytes, int smallBuffer) {
    const std::string text = EncodeWhole(bytes);
    Require(text.find_first_not_of(kAlphabet + "=") == std::string::npos,
            "the text holds the alphabet and the padding only");
    Require(EncodeStream(bytes, 2) == text, "the encoder's machine gives its fast path's text");
    Require(EncodeStream(bytes, smallBuffer) == text,
            "stream encoding in blocks gives the whole-buffer text");
    Require(DecodeStream(text, WholeBuffer(text)) == bytes, "decoding the text gives the bytes");
}

void CheckDecoding(const std::string& text, int splitBuffer) {
    const std::string whole = DecodeStream(text, WholeBuffer(text));
    const std::size_t values = static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return kAlphabet.find(c) != std::string::npos; }));
    Require(whole.size() == values * 6 / 8, "every alphabet character gives 6 bits, no other any");
    Require(DecodeStream(text, 2) == whole, "the decoder's machine gives its fast path's bytes");
    Require(DecodeStream(text, splitBuffer) == whole,
            "decoding in blocks gives what decoding whole gives");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lvrfuzz::ByteReader reader(data, size);
    const auto small = static_cast<std::uint32_t>(reader.Int());
    const auto split = static_cast<std::uint32_t>(reader.Int());
    const std::string bytes = reader.Rest();
    // 2 to 17; and 2 to the input's length + 1, so that the first cut falls anywhere in it.
    const int smallBuffer = 2 + static_cast<int>(small % 16);
    const int splitBuffer = 2 + static_cast<int>(split % (bytes.size() + 1));
    CheckEncoding(bytes, smallBuffer);
    CheckDecoding(bytes, splitBuffer);
    return 0;
}
