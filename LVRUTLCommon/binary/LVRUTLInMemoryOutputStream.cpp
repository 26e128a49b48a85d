// The in-memory stream: a byte vector and a position.
#include "LVRUTLCommon/binary/LVRUTLInMemoryOutputStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// The largest request: beyond it neither the int result nor a 32-bit position can say what
// was written.
constexpr std::uint64_t kMaxRequest = std::numeric_limits<std::int32_t>::max();

}  // namespace

LVRUTLInMemoryOutputStream::~LVRUTLInMemoryOutputStream() = default;

bool LVRUTLInMemoryOutputStream::isOpen() {
    return true;
}

int LVRUTLInMemoryOutputStream::fwrite(const void* data, unsigned int size, unsigned int count) {
    // Widened before multiplying: 65536 items of 65536 bytes would wrap to 0 in 32 bits, whereas
    // here they give 2^32 and are refused.
    const std::uint64_t n = std::uint64_t{size} * count;
    if (n > kMaxRequest) {
        return 0;
    }
    const std::uint64_t end = position_ + n;
    Reserve(end);
    // The gap is filled before the subtraction below, which would wrap around if the position
    // still lay past the end.
    if (position_ > contents_.size()) {
        contents_.resize(static_cast<std::size_t>(position_));  // the gap reads as zero bytes
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    // With 10 bytes stored and the position at 8, a write of 5 replaces 2 bytes and appends the
    // other 3.
    const std::size_t overwritten =
        static_cast<std::size_t>(std::min<std::uint64_t>(n, contents_.size() - position_));
    if (overwritten > 0) {
        std::memcpy(contents_.data() + position_, bytes, overwritten);
    }
    if (overwritten < n) {
        contents_.insert(contents_.end(), bytes + overwritten, bytes + n);
    }
    position_ = end;
    return static_cast<int>(n);
}

int LVRUTLInMemoryOutputStream::putline(const char* line) {
    fwrite(line, static_cast<unsigned int>(std::strlen(line)), 1);
    endl();
    return 0;
}

int LVRUTLInMemoryOutputStream::endl() {
    const unsigned char lineFeed = '\n';
    return fwrite(&lineFeed, 1, 1);
}

int LVRUTLInMemoryOutputStream::fflush() {
    return 0;
}

int LVRUTLInMemoryOutputStream::fseek(int offset, int whence) {
    const std::int64_t length = static_cast<std::int32_t>(contents_.size());  // 32-bit positions
    std::int64_t target = 0;
    switch (whence) {
        case SEEK_SET:
            // The end itself is refused, so SEEK_SET to 0 fails on an empty stream; SEEK_CUR with
            // 0 succeeds there.
            if (offset < 0 || offset >= length) {
                return -1;
            }
            target = offset;
            break;
        case SEEK_CUR:
            // After a seek beyond the end, even an offset of 0 fails until a write has filled the
            // gap or another seek has moved the position back.
            target = static_cast<std::int64_t>(position_) + offset;
            if (target < 0 || target > length) {
                return -1;
            }
            break;
        case SEEK_END:
            // With a length of 10, offset 3 gives position 7, 0 gives 10 and -4 gives 14, while 10
            // is refused.
            if (offset >= length) {
                return -1;
            }
            target = length - offset;
            break;
        default:
            return 0;
    }
    position_ = static_cast<std::uint64_t>(target);
    return 0;
}

int LVRUTLInMemoryOutputStream::fclose() {
    return 0;
}

int LVRUTLInMemoryOutputStream::getStreamPos() const {
    return static_cast<int>(position_);
}

const unsigned char* LVRUTLInMemoryOutputStream::getStreamChars() const {
    // The explicit test is needed because data() of an empty vector may be non-null, for example
    // once capacity has been reserved.
    return contents_.empty() ? nullptr : contents_.data();
}

unsigned long long LVRUTLInMemoryOutputStream::getStreamLength() const {
    return contents_.size();
}

void LVRUTLInMemoryOutputStream::Reserve(std::uint64_t length) {
    const std::size_t capacity = contents_.capacity();
    if (length <= capacity) {
        return;
    }
    // Growing by half keeps a run of small writes from reallocating each time: from a capacity of
    // 100, a need of 101 reserves 150 and a need of 400 reserves 400.
    contents_.reserve(std::max(capacity + capacity / 2, static_cast<std::size_t>(length)));
}
