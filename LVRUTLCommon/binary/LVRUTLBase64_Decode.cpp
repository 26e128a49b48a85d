// The Base64 decoder: a four-step machine over the characters, and beside it a path for whole
// groups of four alphabet characters that looks each one up in a table of its bits already in
// place, built at compile time from the decoding table. The machine runs only at a block's edges
// and around characters outside the alphabet.
#include "LVRUTLCommon/binary/LVRUTLBase64_Decode.h"

#include "LVRUTLCommon/binary/internal/Base64Alphabet.h"
#include "LVRUTLCommon/binary/internal/Base64Stream.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

using lvrutl::internal::kBase64Alphabet;
using lvrutl::internal::kBase64Padding;
using lvrutl::internal::kBase64Values;

constexpr int kMinBufferSize = 2;

// The decoding table, indexed by character code minus 43, from "+" to "z": the 6-bit value of
// each alphabet character, -2 for "=", -1 for every other character of the range.
constexpr unsigned kFirstCode = 43;
constexpr std::int8_t kDecodingTable[] = {
    62, -1, -1, -1, 63, 52, 53, 54, 55, 56,  // + , - . / 0 1 2 3 4
    57, 58, 59, 60, 61, -1, -1, -1, -2, -1,  // 5 6 7 8 9 : ; < = >
    -1, -1, 0,  1,  2,  3,  4,  5,  6,  7,   // ? @ A B C D E F G H
    8,  9,  10, 11, 12, 13, 14, 15, 16, 17,  // I J K L M N O P Q R
    18, 19, 20, 21, 22, 23, 24, 25, -1, -1,  // S T U V W X Y Z [ and the backslash
    -1, -1, -1, -1, 26, 27, 28, 29, 30, 31,  // ] ^ _ ` a b c d e f
    32, 33, 34, 35, 36, 37, 38, 39, 40, 41,  // g h i j k l m n o p
    42, 43, 44, 45, 46, 47, 48, 49, 50, 51,  // q r s t u v w x y z
};
constexpr unsigned kTableSize = sizeof kDecodingTable;
static_assert(kTableSize == 80, "one entry for each code from 43 to 122");

// The entry of a character code; -1 outside the table's range.
constexpr int TableEntry(unsigned code) {
    return code - kFirstCode < kTableSize ? kDecodingTable[code - kFirstCode] : -1;
}

// Every code gets what the alphabet says: its position in it, -2 for the padding, else -1.
constexpr bool TableMatchesAlphabet() {
    for (unsigned code = 0; code < 256; ++code) {
        int expected = code == static_cast<unsigned char>(kBase64Padding) ? -2 : -1;
        for (unsigned value = 0; value < kBase64Values; ++value) {
            if (static_cast<unsigned char>(kBase64Alphabet[value]) == code) {
                expected = static_cast<int>(value);
            }
        }
        if (TableEntry(code) != expected) {
            return false;
        }
    }
    return true;
}
static_assert(TableMatchesAlphabet(), "the decoding table is the alphabet's inverse");

// For each position of a group, every character's six bits shifted into place in the group's
// 24 bits, or kOutside when the table has no value for it; OR-ed together, four entries give
// the group's three bytes or a word with kOutside set.
constexpr std::uint32_t kOutside = 1u << 31;
using GroupBits = std::array<std::array<std::uint32_t, 256>, 4>;

constexpr GroupBits MakeGroupBits() {
    GroupBits bits{};
    for (unsigned position = 0; position < 4; ++position) {
        for (unsigned code = 0; code < 256; ++code) {
            const int value = TableEntry(code);
            bits[position][code] =
                value < 0 ? kOutside : static_cast<std::uint32_t>(value) << (18 - 6 * position);
        }
    }
    return bits;
}

constexpr GroupBits kGroupBits = MakeGroupBits();

unsigned Byte(char c) {
    return static_cast<unsigned char>(c);
}

// Decodes whole groups of four alphabet characters while four characters remain, up to the
// first group that holds another character; returns where it stopped, with *out past the bytes.
const char* DecodeGroups(const char* in, const char* end, char** out) {
    char* bytes = *out;
    for (; end - in >= 4; in += 4, bytes += 3) {
        const std::uint32_t group = kGroupBits[0][Byte(in[0])] | kGroupBits[1][Byte(in[1])] |
                                    kGroupBits[2][Byte(in[2])] | kGroupBits[3][Byte(in[3])];
        if ((group & kOutside) != 0) {
            break;
        }
        bytes[0] = static_cast<char>(group >> 16);
        bytes[1] = static_cast<char>(group >> 8);
        bytes[2] = static_cast<char>(group);
    }
    *out = bytes;
    return in;
}

}  // namespace

LVRUTLBase64_Decode::LVRUTLBase64_Decode(int size)
    : state{}, bufferSize(std::max(size, kMinBufferSize)) {}

LVRUTLBase64_Decode::~LVRUTLBase64_Decode() = default;

void LVRUTLBase64_Decode::Decode(std::istream& in, std::ostream& out) {
    InitDecodeState(&state);
    // One byte more than the text's characters: the block step may keep the partly assembled
    // byte after the complete ones.
    const auto outputSize = static_cast<std::size_t>(bufferSize) + 1;
    lvrutl::internal::ConvertBase64Stream(in, out, bufferSize, outputSize,
                                          [this](const char* block, int length, char* bytes) {
                                              return Decode(block, length, bytes);
                                          });
    InitDecodeState(&state);
}

void LVRUTLBase64_Decode::InitDecodeState(LVRUTLBase64_DecodeState* state) {
    if (state != nullptr) {
        *state = LVRUTLBase64_DecodeState{};
    }
}

int LVRUTLBase64_Decode::DecodeValue(char c) {
    return TableEntry(Byte(c));
}

int LVRUTLBase64_Decode::Decode(char c) {
    return DecodeValue(c);
}

int LVRUTLBase64_Decode::DecodeBlock(const char* in, int length, char* out,
                                     LVRUTLBase64_DecodeState* state) {
    if (state == nullptr || length < 1) {
        return 0;
    }
    const char* const end = in + length;
    char* bytes = out;
    int step = state->step;
    unsigned assembled = Byte(state->pending);
    // One character through the machine; those outside the alphabet are skipped.
    const auto take = [&](char c) {
        const int entry = TableEntry(Byte(c));
        if (entry < 0) {
            return;
        }
        const auto value = static_cast<unsigned>(entry);
        switch (step) {
            case 0:
                assembled = value << 2;
                step = 1;
                return;
            case 1:
                *bytes++ = static_cast<char>(assembled | value >> 4);
                assembled = (value & 15) << 4;
                step = 2;
                return;
            case 2:
                *bytes++ = static_cast<char>(assembled | value >> 2);
                assembled = (value & 3) << 6;
                step = 3;
                return;
            default:
                *bytes++ = static_cast<char>(assembled | value);
                step = 0;
                return;
        }
    };
    while (in != end) {
        if (step == 0) {
            in = DecodeGroups(in, end, &bytes);
            if (in == end) {
                break;
            }
        }
        take(*in++);
    }
    state->step = step;
    state->pending = static_cast<char>(assembled);
    return static_cast<int>(bytes - out);
}

int LVRUTLBase64_Decode::Decode(const char* in, int length, char* out) {
    return DecodeBlock(in, length, out, &state);
}
