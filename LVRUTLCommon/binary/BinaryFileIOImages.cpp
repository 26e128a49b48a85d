// The in-memory converters: each one is the inline image function that the array readers and
// writers use too.
#include "LVRUTLCommon/binary/LVRUTLBinaryFileIO.h"

#include "LVRUTLCommon/binary/internal/ByteImages.h"

namespace img = lvrutl::internal;

double LVRUTLBinaryFileIO::LSBToNative(unsigned char* b) {
    return img::DoubleFromLSB(b);
}

double LVRUTLBinaryFileIO::MSBToNative(unsigned char* b) {
    return img::DoubleFromMSB(b);
}

double LVRUTLBinaryFileIO::SingleLSBToNative(unsigned char* b) {
    return img::DoubleFromSingleLSB(b);
}

double LVRUTLBinaryFileIO::SingleMSBToNative(unsigned char* b) {
    return img::DoubleFromSingleMSB(b);
}

int LVRUTLBinaryFileIO::LSBIntToNative(unsigned char* b) {
    return img::IntFromLSB(b);
}

long long LVRUTLBinaryFileIO::LSBInt64ToNative(unsigned char* b) {
    return static_cast<long long>(img::LoadLSB64(b));
}

void LVRUTLBinaryFileIO::NativeToIEEELSB(double v, unsigned char* b) {
    img::DoubleToLSB(v, b);
}

void LVRUTLBinaryFileIO::NativeToIEEEMSB(double v, unsigned char* b) {
    img::DoubleToMSB(v, b);
}

void LVRUTLBinaryFileIO::NativeToSingleLSB(double v, unsigned char* b) {
    img::DoubleToSingleLSB(v, b);
}

void LVRUTLBinaryFileIO::NativeToSingleMSB(double v, unsigned char* b) {
    img::DoubleToSingleMSB(v, b);
}

void LVRUTLBinaryFileIO::NativeToLSBInt(int v, unsigned char* b) {
    img::IntToLSB(v, b);
}

void LVRUTLBinaryFileIO::NativeToLSBInt64(long long v, unsigned char* b) {
    img::StoreLSB64(static_cast<std::uint64_t>(v), b);
}
