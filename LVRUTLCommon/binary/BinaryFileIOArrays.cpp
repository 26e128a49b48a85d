// The array readers and writers move their items in chunks: one fread or fwrite per chunk of
// images, converted in a buffer on the stack by the inline image functions, so that a large array
// costs little more than one bulk transfer and its conversion pass. The stream's lock is taken
// once for the whole array.
//
// The results are those of one transfer per item, because a chunk passes through the standard
// I/O library the way its items one by one would:
// - a read of n items of Size bytes consumes what n reads of one item consume: up to n * Size
//   bytes, or up to where the file ends or fails, a partial last item included; whole items only
//   are counted and converted, so the slot of a partial item stays untouched;
// - a write that does not fit in the stream's buffer fills the buffer first and flushes it, so
//   a flush that fails stops the chunk exactly after the items that fit in the buffer, as it
//   would stop the items one by one (a read-only stream, or /dev/full, which refuses every
//   flush). Only a stream without a buffer yet would skip the filling and write the chunk
//   directly; the first item of every array therefore goes alone, which gives the stream its
//   buffer and its writing mode, as the first of the items one by one did. An unbuffered stream
//   writes each chunk directly, as it wrote each item, and counts the whole items that went.
// Where a chunk differs is a write of its own that fails past a flush that succeeded (a disk
// that fills up half-way): it counts the items that reached the file, where items one by one
// also counted those still in the stream's buffer, which the failed flush discards. A
// line-buffered stream flushes after newline bytes, which a chunk and single items meet in
// different places, so there a failing device stops them at different items too.
#include "LVRUTLCommon/binary/LVRUTLBinaryFileIO.h"

#include "LVRUTLCommon/binary/internal/BinaryFileIOChunk.h"
#include "LVRUTLCommon/binary/internal/ByteImages.h"
#include "LVRUTLCommon/platform/internal/ScopedFileLock.h"

#include <algorithm>
#include <cstddef>

namespace img = lvrutl::internal;

namespace {

template <std::size_t Size>
constexpr int kChunkItems = static_cast<int>(img::kArrayChunkBytes / Size);

// Reads count items of Size bytes into out, each converted from its image by Decode.
template <std::size_t Size, auto Decode, typename T>
int ReadItems(T* out, int count, FILE* f) {
    if (count < 1) {
        return 0;
    }
    unsigned char chunk[img::kArrayChunkBytes];
    const img::ScopedFileLock lock(f);
    int done = 0;
    while (done < count) {
        const int wanted = std::min(count - done, kChunkItems<Size>);
        const std::size_t read = img::ReadLocked(chunk, Size, static_cast<std::size_t>(wanted), f);
        T* const slots = out + done;
        for (std::size_t i = 0; i < read; ++i) {
            slots[i] = Decode(chunk + i * Size);
        }
        done += static_cast<int>(read);
        if (read < static_cast<std::size_t>(wanted)) {
            break;
        }
    }
    return done;
}

// Writes count items of Size bytes from in, each converted to its image by Encode; the first
// item alone, the others in chunks.
template <std::size_t Size, auto Encode, typename T>
int WriteItems(const T* in, int count, FILE* f) {
    if (count < 1) {
        return 0;
    }
    unsigned char chunk[img::kArrayChunkBytes];
    const img::ScopedFileLock lock(f);
    int done = 0;
    int chunkItems = 1;
    while (done < count) {
        const int wanted = std::min(count - done, chunkItems);
        const T* const items = in + done;
        for (int i = 0; i < wanted; ++i) {
            Encode(items[i], chunk + static_cast<std::size_t>(i) * Size);
        }
        const std::size_t written =
            img::WriteLocked(chunk, Size, static_cast<std::size_t>(wanted), f);
        done += static_cast<int>(written);
        if (written < static_cast<std::size_t>(wanted)) {
            break;
        }
        chunkItems = kChunkItems<Size>;
    }
    return done;
}

}  // namespace

int LVRUTLBinaryFileIO::ReadDouble(double* out, int count, FILE* f) {
    return ReadItems<8, img::DoubleFromMSB>(out, count, f);
}

int LVRUTLBinaryFileIO::ReadDouble2(double* out, int count, FILE* f) {
    return ReadItems<8, img::DoubleFromLSB>(out, count, f);
}

int LVRUTLBinaryFileIO::ReadSingle(double* out, int count, FILE* f) {
    return ReadItems<4, img::DoubleFromSingleMSB>(out, count, f);
}

int LVRUTLBinaryFileIO::ReadInt(int* out, int count, FILE* f) {
    return ReadItems<4, img::IntFromMSB>(out, count, f);
}

int LVRUTLBinaryFileIO::ReadInt2(int* out, int count, FILE* f) {
    return ReadItems<4, img::IntFromLSB>(out, count, f);
}

int LVRUTLBinaryFileIO::WriteDouble(double* in, int count, FILE* f) {
    return WriteItems<8, img::DoubleToMSB>(in, count, f);
}

int LVRUTLBinaryFileIO::WriteDouble2(double* in, int count, FILE* f) {
    return WriteItems<8, img::DoubleToLSB>(in, count, f);
}

int LVRUTLBinaryFileIO::WriteSingle(double* in, int count, FILE* f) {
    return WriteItems<4, img::DoubleToSingleMSB>(in, count, f);
}

int LVRUTLBinaryFileIO::WriteInt(int* in, int count, FILE* f) {
    return WriteItems<4, img::IntToMSB>(in, count, f);
}

int LVRUTLBinaryFileIO::WriteInt2(int* in, int count, FILE* f) {
    return WriteItems<4, img::IntToLSB>(in, count, f);
}
