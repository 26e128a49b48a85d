/*
 * Runs the Base64 encoder and decoder on std::string so that tests can compare plain values. The
 * stream helpers wrap their input and output in string streams and pass the buffer size to the
 * converter's constructor, so one input can be tried with several sizes.
 */
#include "binary/Base64TestSupport.h"

#include "LVRUTLCommon/binary/LVRUTLBase64_Decode.h"
#include "LVRUTLCommon/binary/LVRUTLBase64_Encode.h"

#include <sstream>
#include <vector>

namespace lvrtest {

std::string Base64Encoded(const std::string& bytes) {
    const int length = static_cast<int>(bytes.size());
    // Four characters for each group of three bytes, a partial group counting as a whole one: 4
    // bytes give (4 + 2) / 3 * 4 = 8.
    std::vector<char> text(static_cast<std::size_t>((length + 2) / 3 * 4));
    const int written = LVRUTLBase64_Encode().Encode(bytes.data(), length, text.data());
    return std::string(text.data(), static_cast<std::size_t>(written));
}

std::string Base64EncodedByStream(const std::string& bytes, int bufferSize) {
    std::istringstream in(bytes);
    std::ostringstream out;
    LVRUTLBase64_Encode(bufferSize).Encode(in, out);
    return out.str();
}

std::string Base64DecodedByStream(const std::string& text, int bufferSize) {
    std::istringstream in(text);
    std::ostringstream out;
    LVRUTLBase64_Decode(bufferSize).Decode(in, out);
    return out.str();
}

std::string SampleBytes(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>((i * 167 + 13) % 256);  // 167 is odd: a permutation of 0-255
    }
    return bytes;
}

}  // namespace lvrtest
