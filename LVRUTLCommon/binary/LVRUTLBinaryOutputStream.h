// LVRUTLBinaryOutputStream: writes typed binary records (bytes, 16- and 32-bit integers in
// several byte orders, IEEE doubles, strings) through any LVRUTLOutputStream, so one record
// writer serves files and memory alike. It is itself a stream whose operations pass straight
// through to its target. The target is not owned: the caller keeps it alive while the binary
// stream is used, and nothing here opens, closes (except on request through fclose()) or deletes
// it; copies share the target. Used by one thread at a time, as its target is.
//
// Each typed writer makes one fwrite() of its image, element size 1, and drops the target's
// result: check the target (isOpen(), getStreamPos()) when a failure matters. The 1- and 2-byte
// writers keep the low 8 or 16 bits of their argument without a range check. Every writer but
// the three that tolerate it (isOpen, fclose, getStreamPos) requires a target.
#pragma once

#include <string>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/binary/LVRUTLOutputStream.h"

class LVRUTL_API LVRUTLBinaryOutputStream : public LVRUTLOutputStream {
public:
    explicit LVRUTLBinaryOutputStream(LVRUTLOutputStream* target);
    LVRUTLBinaryOutputStream(const LVRUTLBinaryOutputStream&) = default;
    LVRUTLBinaryOutputStream(LVRUTLBinaryOutputStream&&) = default;
    LVRUTLBinaryOutputStream& operator=(const LVRUTLBinaryOutputStream&) = default;
    LVRUTLBinaryOutputStream& operator=(LVRUTLBinaryOutputStream&&) = default;
    ~LVRUTLBinaryOutputStream() override;

    // The target's operations and results. With a null target isOpen() is false, fclose() and
    // getStreamPos() are 0.
    bool isOpen() override;
    int fwrite(const void* data, unsigned int size, unsigned int count) override;
    int putline(const char* line) override;
    int endl() override;
    int fflush() override;
    int fseek(int offset, int whence) override;
    int fclose() override;
    int getStreamPos() const override;

    void writeByte(int v);
    void writeInt2LSB(int v);
    void writeInt2MSB(int v);
    void writeUnsignedInt2LSB(unsigned int v);
    void writeInt4LSB(int v);
    void writeInt4MSB(int v);
    // The upper 16-bit half first, each half least significant byte first: 0x0A0B0C0D is
    // written as 0B 0A 0D 0C.
    void writeInt4MID(int v);
    // Despite its name, the most significant byte first: the bytes of writeInt4MSB. Files
    // written with it rely on that order, so it stays.
    void writeUnsignedInt4LSB(unsigned int v);
    // The IEEE binary64 image; zero, negative zero included, as eight zero bytes.
    void writeIEEE8LSB(double v);
    void writeIEEE8MSB(double v);

    // The bytes of s without its NUL; the target's result.
    int writeString(const char* s);
    // The bytes of s and its NUL; the target's result.
    int writeNullTerminatedString(const char* s);
    // Every byte of s, embedded NULs included, and a NUL; the target's result.
    int writeNullTerminatedString(const std::string& s);

private:
    void WriteImage(const unsigned char* image, unsigned int size);

    LVRUTLOutputStream* target_;
};
