// The in-memory converters: each one is a load or store of the image's byte order over the
// value's bit pattern.
#include "LVRUTLCommon/binary/LVRUTLBinaryFileIO.h"

#include "LVRUTLCommon/binary/internal/ByteImages.h"

namespace img = lvrutl::internal;

// Reads eight bytes, lowest first: 00 00 00 00 00 00 F0 3F gives the pattern 0x3FF0000000000000,
// which is 1.0.
double LVRUTLBinaryFileIO::LSBToNative(unsigned char* b) {
    return img::DoubleFromBits(img::LoadLSB64(b));
}

double LVRUTLBinaryFileIO::MSBToNative(unsigned char* b) {
    return img::DoubleFromBits(img::LoadMSB64(b));
}

// Widening loses nothing, since a double can represent each finite single exactly.
double LVRUTLBinaryFileIO::SingleLSBToNative(unsigned char* b) {
    return img::DoubleFromSingleBits(img::LoadLSB32(b));
}

double LVRUTLBinaryFileIO::SingleMSBToNative(unsigned char* b) {
    return img::DoubleFromSingleBits(img::LoadMSB32(b));
}

// The cast keeps the bit pattern, so FF FF FF FF reads as -1.
int LVRUTLBinaryFileIO::LSBIntToNative(unsigned char* b) {
    return static_cast<int>(img::LoadLSB32(b));
}

long long LVRUTLBinaryFileIO::LSBInt64ToNative(unsigned char* b) {
    return static_cast<long long>(img::LoadLSB64(b));
}

void LVRUTLBinaryFileIO::NativeToIEEELSB(double v, unsigned char* b) {
    img::StoreLSB64(img::DoubleImageBits(v), b);
}

void LVRUTLBinaryFileIO::NativeToIEEEMSB(double v, unsigned char* b) {
    img::StoreMSB64(img::DoubleImageBits(v), b);
}

// Rounds to the nearest single, ties to even, so a value can change on the way: 1e39 is stored as
// infinity, and -1e-50 as plain zero because SingleImageBits drops the sign of a zero result.
void LVRUTLBinaryFileIO::NativeToSingleLSB(double v, unsigned char* b) {
    img::StoreLSB32(img::SingleImageBits(v), b);
}

void LVRUTLBinaryFileIO::NativeToSingleMSB(double v, unsigned char* b) {
    img::StoreMSB32(img::SingleImageBits(v), b);
}

// Stores the two's complement pattern: -2 becomes FE FF FF FF.
void LVRUTLBinaryFileIO::NativeToLSBInt(int v, unsigned char* b) {
    img::StoreLSB32(static_cast<std::uint32_t>(v), b);
}

void LVRUTLBinaryFileIO::NativeToLSBInt64(long long v, unsigned char* b) {
    img::StoreLSB64(static_cast<std::uint64_t>(v), b);
}
