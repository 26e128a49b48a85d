// The Base64 encoder: a three-step machine over the bytes, and beside it a path for whole
// three-byte groups that writes two characters at a time from a table of character pairs built
// from the same alphabet. The machine runs only at a block's edges, where a group is open.
#include "LVRUTLCommon/binary/LVRUTLBase64_Encode.h"

#include "LVRUTLCommon/binary/internal/Base64Alphabet.h"
#include "LVRUTLCommon/binary/internal/Base64Stream.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using lvrutl::internal::kBase64Alphabet;
using lvrutl::internal::kBase64Padding;
using lvrutl::internal::kBase64Values;

constexpr int kMinBufferSize = 2;  // the end step writes up to 3 characters into 2 * bufferSize

// The character of a 6-bit value, "=" for any larger value: what the machine writes, and what
// the table of pairs is made of.
constexpr char AlphabetChar(unsigned value) {
    return value < kBase64Values ? kBase64Alphabet[value] : kBase64Padding;
}

// The two characters of every 12-bit value: its upper and its lower six bits.
using CharPair = std::array<char, 2>;
constexpr unsigned kPairValues = 1u << 12;

constexpr std::array<CharPair, kPairValues> MakePairs() {
    std::array<CharPair, kPairValues> pairs{};
    for (unsigned value = 0; value < kPairValues; ++value) {
        pairs[value] = {AlphabetChar(value >> 6), AlphabetChar(value & 63)};
    }
    return pairs;
}

constexpr std::array<CharPair, kPairValues> kPairs = MakePairs();

unsigned Byte(char c) {
    return static_cast<unsigned char>(c);
}

// Encodes groups whole groups of three bytes from in into out; returns the end of the text.
char* EncodeGroups(const char* in, std::ptrdiff_t groups, char* out) {
    for (std::ptrdiff_t i = 0; i < groups; ++i, in += 3, out += 4) {
        const unsigned bits = Byte(in[0]) << 16 | Byte(in[1]) << 8 | Byte(in[2]);
        std::memcpy(out, kPairs[bits >> 12].data(), 2);
        std::memcpy(out + 2, kPairs[bits & 0xfff].data(), 2);
    }
    return out;
}

// The group counter wraps instead of overflowing: only the text matters.
void CountGroups(LVRUTLBase64_EncodeState* state, std::ptrdiff_t groups) {
    const auto count =
        static_cast<std::uint32_t>(state->groupCount) + static_cast<std::uint32_t>(groups);
    state->groupCount = static_cast<int>(count);
}

}  // namespace

LVRUTLBase64_Encode::LVRUTLBase64_Encode(int size)
    : state{}, bufferSize(std::clamp(size, kMinBufferSize, kMaxLength)) {}

LVRUTLBase64_Encode::~LVRUTLBase64_Encode() = default;

int LVRUTLBase64_Encode::Encode(const char* in, int length, char* out) {
    if (length < 0 || length > kMaxLength) {
        return 0;
    }
    InitEncodeState(&state);
    int written = Encode(in, length, out, &state);
    written += Encode_end(out + written);
    InitEncodeState(&state);
    return written;
}

void LVRUTLBase64_Encode::Encode(std::istream& in, std::ostream& out) {
    InitEncodeState(&state);
    const auto outputSize = 2 * static_cast<std::size_t>(bufferSize);
    const bool converted = lvrutl::internal::ConvertBase64Stream(
        in, out, bufferSize, outputSize, [this](const char* block, int length, char* text) {
            return Encode(block, length, text, &state);
        });
    if (converted) {
        char end[3];
        out.write(end, Encode_end(end));
    }
    InitEncodeState(&state);
}

void LVRUTLBase64_Encode::InitEncodeState(LVRUTLBase64_EncodeState* state) {
    if (state != nullptr) {
        *state = LVRUTLBase64_EncodeState{};
    }
}

char LVRUTLBase64_Encode::EncodeValue(char value) {
    return AlphabetChar(Byte(value));
}

char LVRUTLBase64_Encode::Encode(char value) {
    return EncodeValue(value);
}

int LVRUTLBase64_Encode::EncodeBlock(const char* in, int length, char* out,
                                     LVRUTLBase64_EncodeState* state) {
    if (state == nullptr || length < 1) {
        return 0;
    }
    const char* const end = in + length;
    char* text = out;
    int step = state->step;
    unsigned pending = Byte(state->pending);
    // One byte through the machine: the characters whose six bits it completes, the rest kept.
    const auto take = [&](unsigned byte) {
        switch (step) {
            case 0:
                *text++ = AlphabetChar(byte >> 2);
                pending = (byte & 3) << 4;
                step = 1;
                return;
            case 1:
                *text++ = AlphabetChar(pending | byte >> 4);
                pending = (byte & 15) << 2;
                step = 2;
                return;
            default:
                *text++ = AlphabetChar(pending | byte >> 6);
                *text++ = AlphabetChar(byte & 63);
                CountGroups(state, 1);
                step = 0;
                return;
        }
    };
    while (step != 0 && in != end) {
        take(Byte(*in++));
    }
    const std::ptrdiff_t groups = (end - in) / 3;
    text = EncodeGroups(in, groups, text);
    CountGroups(state, groups);
    for (in += 3 * groups; in != end; ++in) {
        take(Byte(*in));
    }
    state->step = step;
    state->pending = static_cast<char>(pending);
    return static_cast<int>(text - out);
}

int LVRUTLBase64_Encode::Encode(const char* in, int length, char* out,
                                LVRUTLBase64_EncodeState* state) {
    return EncodeBlock(in, length, out, state);
}

int LVRUTLBase64_Encode::EncodeBlockEnd(char* out, LVRUTLBase64_EncodeState* state) {
    if (state == nullptr || state->step == 0) {
        return 0;
    }
    const int padding = state->step == 1 ? 2 : 1;
    out[0] = AlphabetChar(Byte(state->pending));
    std::fill_n(out + 1, padding, kBase64Padding);
    return 1 + padding;
}

int LVRUTLBase64_Encode::Encode_end(char* out) {
    return EncodeBlockEnd(out, &state);
}
