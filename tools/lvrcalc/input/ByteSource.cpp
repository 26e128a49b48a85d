/*
 * Turns a descriptor into a stream of text bytes through one buffer, whose unread part lies
 * between rawBegin_ and rawEnd_. The first Read with room for output settles whether the input is
 * inflated; from then on a call either copies out of the buffer or runs zlib over it. Both paths
 * refill only once the buffer is drained, after rewinding both marks. A failure stays in error_,
 * so later calls return -1 without reading again.
 */
#include "input/ByteSource.h"

#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace lvrcalc {
namespace {

constexpr std::size_t kRawSize = 1 << 16;
constexpr unsigned char kGzipMagic[2] = {0x1F, 0x8B};
// zlib's window bits for a gzip stream only (15, plus 16 for the gzip wrapper).
constexpr int kGzipWindow = 15 + 16;

}  // namespace

struct ByteSource::Inflater {
    z_stream stream{};
    bool inMember = true;  // false between a member's end and the next member's start

    Inflater() {
        if (inflateInit2(&stream, kGzipWindow) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~Inflater() { inflateEnd(&stream); }
};

ByteSource::ByteSource(int fd, std::string name)
    : fd_(fd), name_(std::move(name)), raw_(kRawSize) {}

// Defined here because unique_ptr needs the complete Inflater to delete it.
ByteSource::~ByteSource() = default;

long ByteSource::Read(char* out, std::size_t size) {
    if (!error_.empty()) {
        return -1;
    }
    // Inflate loops until it has produced a byte, which it cannot do without room.
    if (size == 0) {
        return 0;
    }
    if (!settled_ && !Settle()) {
        return -1;
    }
    if (inflater_ != nullptr) {
        return Inflate(out, size);
    }
    if (rawBegin_ == rawEnd_) {
        if (rawAtEnd_) {
            return 0;
        }
        rawBegin_ = rawEnd_ = 0;
        if (!ReadRaw()) {
            return -1;
        }
    }
    const std::size_t length = std::min(size, rawEnd_ - rawBegin_);
    std::memcpy(out, raw_.data() + rawBegin_, length);
    rawBegin_ += length;
    return static_cast<long>(length);
}

bool ByteSource::ReadRaw() {
    ssize_t got = 0;
    do {
        // The room must not be zero: read would return 0, which is taken for the end of the input.
        got = read(fd_, raw_.data() + rawEnd_, raw_.size() - rawEnd_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        Fail("cannot read " + name_ + ": " + std::strerror(errno));
        return false;
    }
    rawEnd_ += static_cast<std::size_t>(got);
    rawRead_ += static_cast<std::size_t>(got);
    rawAtEnd_ = got == 0;
    return true;
}

bool ByteSource::Settle() {
    // A pipe may deliver one byte at first; an input that ends before two is plain text.
    while (rawEnd_ < sizeof kGzipMagic && !rawAtEnd_) {
        if (!ReadRaw()) {
            return false;
        }
    }
    settled_ = true;
    if (rawEnd_ >= sizeof kGzipMagic && std::memcmp(raw_.data(), kGzipMagic, 2) == 0) {
        inflater_ = std::make_unique<Inflater>();
    }
    return true;
}

long ByteSource::Inflate(char* out, std::size_t size) {
    z_stream& stream = inflater_->stream;
    auto* const first = reinterpret_cast<Bytef*>(out);
    stream.next_out = first;
    stream.avail_out = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    // A gzip header or an empty member uses up input without giving output, and returning 0 for it
    // would look like the end of the text.
    while (stream.next_out == first) {
        if (rawBegin_ == rawEnd_) {
            if (rawAtEnd_) {
                return inflater_->inMember
                           ? Fail(name_ + ": the gzip data ends early: the file is cut short")
                           : 0;
            }
            rawBegin_ = rawEnd_ = 0;
            if (!ReadRaw()) {
                return -1;
            }
            continue;
        }
        if (!inflater_->inMember) {
            // Another member may follow; anything else after the end is not ours to drop.
            if (raw_[rawBegin_] != kGzipMagic[0]) {
                return Fail(name_ + ": bytes that are not gzip's follow the gzip data");
            }
            // Only the first magic byte was compared, as the second may not have been read yet;
            // inflate checks the header itself.
            inflateReset(&stream);
            inflater_->inMember = true;
        }
        stream.next_in = raw_.data() + rawBegin_;
        stream.avail_in = static_cast<uInt>(rawEnd_ - rawBegin_);
        const int status = inflate(&stream, Z_NO_FLUSH);
        // Bytes that zlib left stay for the next round, such as the start of another member: with
        // rawEnd_ at 100 and 30 left, rawBegin_ becomes 70.
        rawBegin_ = rawEnd_ - stream.avail_in;
        if (status == Z_STREAM_END) {
            inflater_->inMember = false;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            return Fail(name_ + ": the gzip data is damaged (" +
                        (stream.msg != nullptr ? stream.msg : "zlib error") + ")");
        }
    }
    return static_cast<long>(reinterpret_cast<char*>(stream.next_out) - out);
}

long ByteSource::Fail(std::string message) {
    error_ = std::move(message);
    return -1;
}

}  // namespace lvrcalc
