// LVRUTLInMemoryOutputStream: an LVRUTLOutputStream into a growable byte buffer that the stream
// owns and the caller reads back with getStreamChars() and getStreamLength(). The write position
// can be moved anywhere up to the end, and beyond it with a negative offset from the end (the
// gap is filled with zero bytes by the next write). Lines end with LF alone. Copies are deep. A
// stream is used by one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/binary/LVRUTLOutputStream.h"

class LVRUTL_API LVRUTLInMemoryOutputStream : public LVRUTLOutputStream {
public:
    LVRUTLInMemoryOutputStream() = default;
    LVRUTLInMemoryOutputStream(const LVRUTLInMemoryOutputStream& other) = default;
    LVRUTLInMemoryOutputStream& operator=(const LVRUTLInMemoryOutputStream& other) = default;
    ~LVRUTLInMemoryOutputStream() override;

    // Always true: the contents stay readable after fclose().
    bool isOpen() override;
    // Writes size * count bytes at the position, overwriting what is there and extending the
    // contents as needed; a position beyond the end is first reached with zero bytes, even for
    // a write of nothing. Returns the number of bytes, not of items. A request of more than
    // 2^31 - 1 bytes, which the result and the positions cannot express, writes nothing and
    // returns 0.
    int fwrite(const void* data, unsigned int size, unsigned int count) override;
    // line and LF through this stream's fwrite() and endl(); returns 0.
    int putline(const char* line) override;
    // One LF through this stream's fwrite(); returns its result, 1.
    int endl() override;
    // Nothing to do; 0.
    int fflush() override;
    // The position offset (SEEK_SET), position + offset (SEEK_CUR) or length - offset (SEEK_END:
    // a positive offset counts back from the end, a negative one lands beyond it). 0 on success;
    // -1 leaves the position unchanged when SEEK_SET is not in [0, length), SEEK_CUR not in
    // [0, length] and SEEK_END not with offset < length. The length counts as a 32-bit signed
    // number. Any other whence is accepted and changes nothing.
    int fseek(int offset, int whence) override;
    // Nothing to do; 0.
    int fclose() override;
    // The position, truncated to 32 bits.
    int getStreamPos() const override;

    // The first byte of the contents, not NUL-terminated; null while nothing has been stored.
    // Valid until the next write that grows the contents, or the stream's end.
    const unsigned char* getStreamChars() const;
    // The length of the contents, which may exceed the position.
    unsigned long long getStreamLength() const;

private:
    // Makes room for length bytes, growing the capacity by half at least.
    void Reserve(std::uint64_t length);

    std::vector<unsigned char> contents_;
    std::uint64_t position_ = 0;
};
