// The Base64 decoder: a four-step machine over the characters, and beside it a path for whole
// groups of four alphabet characters, two groups at a time, that looks each character up in a
// table of its bits already in place and writes each group's bytes as one word. That table is
// made from the decoding table when the library loads. The machine runs only at a block's edges
// and around characters outside the alphabet.
#include "LVRUTLCommon/binary/LVRUTLBase64_Decode.h"

#include "LVRUTLCommon/binary/internal/Base64Alphabet.h"
#include "LVRUTLCommon/binary/internal/Base64Stream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

unsigned Byte(char c) {
    return static_cast<unsigned char>(c);
}

// For each position of a group and every character, the character's part of the group's three
// bytes, as the word whose memory image is those bytes and a zero fourth byte; for a character
// without a value, the word whose fourth byte alone is set (outside). OR-ed together, four
// entries give the image of the group's bytes, or a word with a bit of outside set. The words
// are made from their images with memcpy, so that they are right in either byte order.
struct GroupWords {
    std::uint32_t words[4][256];
    std::uint32_t outside;
};

std::uint32_t WordOfImage(unsigned first, unsigned second, unsigned third, unsigned fourth) {
    const unsigned char image[4] = {
        static_cast<unsigned char>(first), static_cast<unsigned char>(second),
        static_cast<unsigned char>(third), static_cast<unsigned char>(fourth)};
    std::uint32_t word;
    std::memcpy(&word, image, sizeof word);
    return word;
}

GroupWords MakeGroupWords() {
    GroupWords made{};
    made.outside = WordOfImage(0, 0, 0, 0xff);
    for (unsigned position = 0; position < 4; ++position) {
        for (unsigned code = 0; code < 256; ++code) {
            const int value = TableEntry(code);
            if (value < 0) {
                made.words[position][code] = made.outside;
                continue;
            }
            const unsigned bits = static_cast<unsigned>(value) << (18 - 6 * position);
            made.words[position][code] =
                WordOfImage(bits >> 16 & 0xff, bits >> 8 & 0xff, bits & 0xff, 0);
        }
    }
    return made;
}

const GroupWords kGroupWords = MakeGroupWords();

// The image of the four characters' group: its three bytes and a zero, unless a bit of
// kGroupWords.outside is set.
std::uint32_t GroupAt(const char* in) {
    return kGroupWords.words[0][Byte(in[0])] | kGroupWords.words[1][Byte(in[1])] |
           kGroupWords.words[2][Byte(in[2])] | kGroupWords.words[3][Byte(in[3])];
}

// Decodes whole groups of four alphabet characters while four characters remain, up to the
// first group that holds another character; returns where it stopped, with *out past the bytes.
// Writes one byte after them.
const char* DecodeGroups(const char* in, const char* end, char** out) {
    char* bytes = *out;
    for (; end - in >= 8; in += 8, bytes += 6) {
        const std::uint32_t first = GroupAt(in);
        const std::uint32_t second = GroupAt(in + 4);
        if (((first | second) & kGroupWords.outside) != 0) {
            break;
        }
        std::memcpy(bytes, &first, 4);
        std::memcpy(bytes + 3, &second, 4);
    }
    for (; end - in >= 4; in += 4, bytes += 3) {
        const std::uint32_t group = GroupAt(in);
        if ((group & kGroupWords.outside) != 0) {
            break;
        }
        std::memcpy(bytes, &group, 4);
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
