// The binary stream: pass-through stream operations, and typed writers that build an image and
// hand it to the target in one write.
#include "LVRUTLCommon/binary/LVRUTLBinaryOutputStream.h"

#include "LVRUTLCommon/binary/LVRUTLBinaryFileIO.h"

#include <cstdint>
#include <cstring>

namespace {

// An integer image: for each byte in the order written, the shift that brings its bits down to
// bits 0-7.
struct ByteOrder {
    // Bytes in the image, 1 to 4; the entries of shifts from this index on are not used.
    unsigned int size;
    int shifts[4];
};

constexpr ByteOrder kByte = {1, {0}};
constexpr ByteOrder kInt2LSB = {2, {0, 8}};
constexpr ByteOrder kInt2MSB = {2, {8, 0}};
constexpr ByteOrder kInt4LSB = {4, {0, 8, 16, 24}};
constexpr ByteOrder kInt4MSB = {4, {24, 16, 8, 0}};
// Upper 16-bit half first, each half low byte first: 0x11223344 goes out as 22 11 44 33.
constexpr ByteOrder kInt4MID = {4, {16, 24, 0, 8}};

void WriteInteger(LVRUTLOutputStream* target, std::uint32_t bits, const ByteOrder& order) {
    unsigned char image[4];
    for (unsigned int k = 0; k < order.size; ++k) {
        // The cast keeps only the low eight bits, so a value too wide for the image loses its
        // upper bits: 0x12345 through kInt2MSB goes out as 23 45.
        image[k] = static_cast<unsigned char>(bits >> order.shifts[k]);
    }
    target->fwrite(image, 1, order.size);
}

// Conversion to unsigned is modulo 2^32, which gives negative values their two's complement bits:
// -2 through kInt2LSB goes out as fe ff.
void WriteInteger(LVRUTLOutputStream* target, int v, const ByteOrder& order) {
    WriteInteger(target, static_cast<std::uint32_t>(v), order);
}

}  // namespace

LVRUTLBinaryOutputStream::LVRUTLBinaryOutputStream(LVRUTLOutputStream* target) : target_(target) {}

LVRUTLBinaryOutputStream::~LVRUTLBinaryOutputStream() = default;

// A null target is tolerated here, in fclose and in getStreamPos; the other operations and the
// writers go straight through the pointer and need a real one.
bool LVRUTLBinaryOutputStream::isOpen() {
    return target_ != nullptr && target_->isOpen();
}

int LVRUTLBinaryOutputStream::fwrite(const void* data, unsigned int size, unsigned int count) {
    return target_->fwrite(data, size, count);
}

int LVRUTLBinaryOutputStream::putline(const char* line) {
    return target_->putline(line);
}

int LVRUTLBinaryOutputStream::endl() {
    return target_->endl();
}

int LVRUTLBinaryOutputStream::fflush() {
    return target_->fflush();
}

int LVRUTLBinaryOutputStream::fseek(int offset, int whence) {
    return target_->fseek(offset, whence);
}

int LVRUTLBinaryOutputStream::fclose() {
    return target_ == nullptr ? 0 : target_->fclose();
}

int LVRUTLBinaryOutputStream::getStreamPos() const {
    return target_ == nullptr ? 0 : target_->getStreamPos();
}

void LVRUTLBinaryOutputStream::writeByte(int v) {
    WriteInteger(target_, v, kByte);
}

void LVRUTLBinaryOutputStream::writeInt2LSB(int v) {
    WriteInteger(target_, v, kInt2LSB);
}

void LVRUTLBinaryOutputStream::writeInt2MSB(int v) {
    WriteInteger(target_, v, kInt2MSB);
}

void LVRUTLBinaryOutputStream::writeUnsignedInt2LSB(unsigned int v) {
    WriteInteger(target_, v, kInt2LSB);
}

void LVRUTLBinaryOutputStream::writeInt4LSB(int v) {
    WriteInteger(target_, v, kInt4LSB);
}

void LVRUTLBinaryOutputStream::writeInt4MSB(int v) {
    WriteInteger(target_, v, kInt4MSB);
}

void LVRUTLBinaryOutputStream::writeInt4MID(int v) {
    WriteInteger(target_, v, kInt4MID);
}

// Most significant byte first: stored files were written so.
void LVRUTLBinaryOutputStream::writeUnsignedInt4LSB(unsigned int v) {
    // Gives the same bytes as writeInt4MSB: 0x01020304 goes out as 01 02 03 04. Changing the order
    // would break the match with stored files.
    WriteInteger(target_, v, kInt4MSB);
}

void LVRUTLBinaryOutputStream::writeIEEE8LSB(double v) {
    unsigned char image[8];
    // The converter fixes the byte order whatever the host: 1.0 becomes six zero bytes, then f0
    // 3f, and -0.0 becomes eight zero bytes.
    LVRUTLBinaryFileIO::NativeToIEEELSB(v, image);
    target_->fwrite(image, 1, sizeof image);
}

void LVRUTLBinaryOutputStream::writeIEEE8MSB(double v) {
    unsigned char image[8];
    LVRUTLBinaryFileIO::NativeToIEEEMSB(v, image);
    target_->fwrite(image, 1, sizeof image);
}

int LVRUTLBinaryOutputStream::writeString(const char* s) {
    // Neither a length nor a terminator goes out, so a reader must know the length by other means.
    return target_->fwrite(s, 1, static_cast<unsigned int>(std::strlen(s)));
}

int LVRUTLBinaryOutputStream::writeNullTerminatedString(const char* s) {
    return target_->fwrite(s, 1, static_cast<unsigned int>(std::strlen(s) + 1));
}

int LVRUTLBinaryOutputStream::writeNullTerminatedString(const std::string& s) {
    // Takes the length from size(), so embedded NULs are written too: a string of 'a', NUL, 'b'
    // gives four bytes, where the overload above would stop after two.
    return target_->fwrite(s.c_str(), 1, static_cast<unsigned int>(s.size() + 1));
}
