// The binary comparison: sizes first, then the bytes in blocks of 1024, stopping at the first
// block that differs.
#include "LVRUTLCommon/files/LVRUTLCompareFile.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "LVRUTLCommon/files/internal/CompareFileSupport.h"

namespace {

using lvrutl::internal::FilePtr;
using lvrutl::internal::OpenFile;

constexpr std::size_t kBlockSize = 1024;
// Each stream reads ahead this much per system call and the blocks are compared out of it. Two
// equal 1 GiB files in the page cache: 173 ms, against 445 ms with stdio's own 4 KiB buffer and
// 408 ms for cmp -s (bench/README.md); 128 KiB and more gain nothing further.
constexpr std::size_t kStreamBufferSize = 64 * 1024;

static_assert(sizeof(long) >= 8, "ftell must tell the size of files over 2 GiB");

// The size of file, its position left at the start; -1 when it cannot be told.
long SizeOf(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    std::rewind(file);
    return size;
}

// The stream's buffer lives in the caller's storage, which must outlive the stream; set before
// the stream's first operation.
void UseBuffer(std::FILE* file, std::vector<char>& buffer) {
    buffer.resize(kStreamBufferSize);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
}

bool SameBytes(std::FILE* file1, std::FILE* file2) {
    char block1[kBlockSize];
    char block2[kBlockSize];
    for (;;) {
        const std::size_t n1 = std::fread(block1, 1, kBlockSize, file1);
        const std::size_t n2 = std::fread(block2, 1, kBlockSize, file2);
        if (n1 != n2 || std::memcmp(block1, block2, n1) != 0)
            return false;
        if (n1 < kBlockSize)
            return std::ferror(file1) == 0 && std::ferror(file2) == 0;
    }
}

}  // namespace

bool LVRUTLCompareFile::CompareFilesBinary(const ZURUnicodeString& file1,
                                           const ZURUnicodeString& file2) {
    // Declared before the streams, so that they are closed before their buffers go.
    std::vector<char> buffer1;
    std::vector<char> buffer2;
    const FilePtr in1 = OpenFile(file1, "rb");
    if (!in1)
        return false;
    const FilePtr in2 = OpenFile(file2, "rb");
    if (!in2)
        return false;
    UseBuffer(in1.get(), buffer1);
    UseBuffer(in2.get(), buffer2);
    const long size1 = SizeOf(in1.get());
    const long size2 = SizeOf(in2.get());
    if (size1 < 0 || size1 != size2)
        return false;
    return SameBytes(in1.get(), in2.get());
}
