// The line reader of the text comparison, and the opening of files that both comparisons share.
#include "LVRUTLCommon/files/internal/CompareFileSupport.h"

#include <cstddef>

namespace lvrutl::internal {

namespace {

constexpr std::size_t kChunkSize = 512;

// fgets's chunk (at most kChunkSize - 1 bytes, ending after a line feed), but counted, so that a
// NUL byte is kept like any other instead of cutting the chunk short.
std::size_t ReadChunk(std::FILE* file, char (&chunk)[kChunkSize]) {
    std::size_t n = 0;
    while (n < kChunkSize - 1) {
        const int c = std::fgetc(file);
        if (c == EOF)
            break;
        chunk[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    return n;
}

bool EndsWith(const ZURUnicodeString& s, const ZURUnicodeString& suffix) {
    const int start = s.GetLengthInChar() - suffix.GetLengthInChar();
    return start >= 0 && s.SubString(start, -1) == suffix;
}

// line without its last length characters.
void DropEnd(ZURUnicodeString& line, int length) {
    line = line.SubString(0, line.GetLengthInChar() - length);
}

}  // namespace

bool GetLine(std::FILE* file, ZURUnicodeString& line) {
    line = ZURUnicodeString();
    char chunk[kChunkSize];
    for (;;) {
        const std::size_t n = ReadChunk(file, chunk);
        if (!line.Append(chunk, n)) {
            line = ZURUnicodeString();
            return false;
        }
        if (EndsWith(line, "\n")) {
            DropEnd(line, EndsWith(line, "\r\n") ? 2 : 1);
            return true;
        }
        if (std::feof(file) != 0 || std::ferror(file) != 0)
            return line.GetLengthInChar() > 0;
    }
}

FilePtr OpenFile(const ZURUnicodeString& path, const char* mode) {
    return FilePtr(std::fopen(path.ConvertToChar(), mode));
}

}  // namespace lvrutl::internal
