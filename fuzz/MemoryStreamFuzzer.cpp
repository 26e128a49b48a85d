// Fuzz target: LVRUTLInMemoryOutputStream driven by a random sequence of operations, each
// checked against a model of what the stream must hold: a byte vector and a position. Every
// four input bytes are one step: an operation and three parameters. After each step the result,
// the contents, the length and the position must be the model's.

#include "FuzzInput.h"

#include "LVRUTLCommon/binary/LVRUTLInMemoryOutputStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using lvrfuzz::Require;

// What the stream must hold, written from the rules rather than from the stream's code.
struct Model {
    std::vector<unsigned char> bytes;
    std::uint64_t position = 0;

    int Write(const unsigned char* data, std::uint64_t n) {
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return 0;
        }
        if (position + n > bytes.size()) {
            bytes.resize(position + n, 0);
        }
        if (n > 0) {
            std::memcpy(bytes.data() + position, data, n);
        }
        position += n;
        return static_cast<int>(n);
    }

    int Seek(int offset, int whence) {
        const std::int64_t length = static_cast<std::int64_t>(bytes.size());
        const std::int64_t here = static_cast<std::int64_t>(position);
        bool accepted = true;
        std::int64_t target = here;
        if (whence == SEEK_SET) {
            accepted = offset >= 0 && offset < length;
            target = offset;
        } else if (whence == SEEK_CUR) {
            target = here + offset;
            accepted = target >= 0 && target <= length;
        } else if (whence == SEEK_END) {
            accepted = offset < length;
            target = length - offset;
        }
        if (!accepted) {
            return -1;
        }
        position = static_cast<std::uint64_t>(target);
        return 0;
    }
};

void CheckSame(const LVRUTLInMemoryOutputStream& stream, const Model& model) {
    Require(stream.getStreamLength() == model.bytes.size(), "the length is the model's");
    Require(stream.getStreamPos() == static_cast<int>(model.position),
            "the position is the model's");
    const unsigned char* chars = stream.getStreamChars();
    Require((chars == nullptr) == model.bytes.empty(), "no contents exactly while empty");
    Require(model.bytes.empty() || std::memcmp(chars, model.bytes.data(), model.bytes.size()) == 0,
            "the contents are the model's");
}

// Bytes to write: different for every step, so that misplaced bytes show.
std::vector<unsigned char> Pattern(std::size_t n, unsigned seed) {
    std::vector<unsigned char> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<unsigned char>('a' + (seed + i) % 26);
    }
    return bytes;
}

enum Operation { kWrite, kSeek, kPutline, kEndl, kOversized, kCopy, kOperationCount };

void Step(LVRUTLInMemoryOutputStream& stream, Model& model, const unsigned char p[4],
          unsigned seed) {
    switch (p[0] % kOperationCount) {
        case kWrite: {
            const unsigned int size = p[1] % 16;
            const unsigned int count = p[2];
            const std::vector<unsigned char> data = Pattern(std::size_t{size} * count, seed);
            Require(
                stream.fwrite(data.data(), size, count) == model.Write(data.data(), data.size()),
                "a write reports the bytes written");
            break;
        }
        case kSeek: {
            // Up to 2047 bytes either way, so the contents stay small however far they reach.
            const int offset = static_cast<std::int16_t>(p[2] << 8 | p[3]) / 16;
            const int whence = p[1] % 4;  // 3 is no whence at all
            Require(stream.fseek(offset, whence) == model.Seek(offset, whence),
                    "a seek is accepted or refused as the rules say");
            break;
        }
        case kPutline: {
            std::vector<unsigned char> line = Pattern(p[1] % 32, seed);
            line.push_back('\0');
            Require(stream.putline(reinterpret_cast<const char*>(line.data())) == 0,
                    "putline returns 0");
            model.Write(line.data(), line.size() - 1);
            const unsigned char lineFeed = '\n';
            model.Write(&lineFeed, 1);
            break;
        }
        case kEndl: {
            const unsigned char lineFeed = '\n';
            Require(stream.endl() == model.Write(&lineFeed, 1), "endl writes one LF");
            break;
        }
        case kOversized: {
            // More than 2^31 - 1 bytes asked for, one byte given: nothing may be read or written.
            const unsigned char one = 0;
            const unsigned int size = 0x10000u + p[1];
            const unsigned int count = 0x8000u + (unsigned{p[2]} << 8 | p[3]);
            Require(stream.fwrite(&one, size, count) == 0, "an oversized write writes nothing");
            break;
        }
        case kCopy: {
            const LVRUTLInMemoryOutputStream copy(stream);
            CheckSame(copy, model);
            stream = copy;
            Require(stream.fflush() == 0 && stream.fclose() == 0 && stream.isOpen(),
                    "flush and close do nothing");
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LVRUTLInMemoryOutputStream stream;
    Model model;
    CheckSame(stream, model);
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        Step(stream, model, data + at, static_cast<unsigned>(at));
        CheckSame(stream, model);
    }
    return 0;
}
