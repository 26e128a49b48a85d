// The array readers and writers: one transfer per item, stopping at the first that falls short.
// The stream's lock is taken once for the whole array and each item goes through the unlocked
// call, which keeps a million small transfers close to the cost of one large one.
#include "LVRUTLCommon/binary/LVRUTLBinaryFileIO.h"

#include "LVRUTLCommon/binary/internal/ByteImages.h"
#include "LVRUTLCommon/platform/internal/ScopedFileLock.h"

#include <cstddef>

namespace img = lvrutl::internal;

namespace {

// Reads items of Size bytes into out through decode(image), item by item.
template <std::size_t Size, typename T, typename Decode>
int ReadItems(T* out, int count, FILE* f, Decode decode) {
    if (count < 1) {
        return 0;
    }
    const img::ScopedFileLock lock(f);
    int done = 0;
    for (; done < count; ++done) {
        unsigned char image[Size];
        if (img::ReadLocked(image, Size, 1, f) != 1) {
            break;
        }
        out[done] = decode(image);
    }
    return done;
}

// Writes items of Size bytes from in, each encoded by encode(value, image) first.
template <std::size_t Size, typename T, typename Encode>
int WriteItems(const T* in, int count, FILE* f, Encode encode) {
    if (count < 1) {
        return 0;
    }
    const img::ScopedFileLock lock(f);
    int done = 0;
    for (; done < count; ++done) {
        unsigned char image[Size];
        encode(in[done], image);
        if (img::WriteLocked(image, Size, 1, f) != 1) {
            break;
        }
    }
    return done;
}

}  // namespace

// Where an in-memory converter exists, the item's image is its image; integers have no big-endian
// converter, so their loads and stores are the image's byte order directly.
int LVRUTLBinaryFileIO::ReadDouble(double* out, int count, FILE* f) {
    return ReadItems<8>(out, count, f, MSBToNative);
}

int LVRUTLBinaryFileIO::ReadDouble2(double* out, int count, FILE* f) {
    return ReadItems<8>(out, count, f, LSBToNative);
}

int LVRUTLBinaryFileIO::ReadSingle(double* out, int count, FILE* f) {
    return ReadItems<4>(out, count, f, SingleMSBToNative);
}

int LVRUTLBinaryFileIO::ReadInt(int* out, int count, FILE* f) {
    return ReadItems<4>(out, count, f,
                        [](const unsigned char* b) { return static_cast<int>(img::LoadMSB32(b)); });
}

int LVRUTLBinaryFileIO::ReadInt2(int* out, int count, FILE* f) {
    return ReadItems<4>(out, count, f, LSBIntToNative);
}

int LVRUTLBinaryFileIO::WriteDouble(double* in, int count, FILE* f) {
    return WriteItems<8>(in, count, f, NativeToIEEEMSB);
}

int LVRUTLBinaryFileIO::WriteDouble2(double* in, int count, FILE* f) {
    return WriteItems<8>(in, count, f, NativeToIEEELSB);
}

int LVRUTLBinaryFileIO::WriteSingle(double* in, int count, FILE* f) {
    return WriteItems<4>(in, count, f, NativeToSingleMSB);
}

int LVRUTLBinaryFileIO::WriteInt(int* in, int count, FILE* f) {
    return WriteItems<4>(in, count, f, [](int v, unsigned char* b) {
        img::StoreMSB32(static_cast<std::uint32_t>(v), b);
    });
}

int LVRUTLBinaryFileIO::WriteInt2(int* in, int count, FILE* f) {
    return WriteItems<4>(in, count, f, NativeToLSBInt);
}
