// What the binary and the text comparison share: a standard I/O file closed on every path out,
// and the text comparison's line reader, which the fuzz target drives on its own.
#pragma once

#include <cstdio>
#include <memory>

#include "LVRUTLCommon/platform/ZURUnicodeString.h"

namespace lvrutl::internal {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// path opened with the fopen mode; null when it cannot be opened.
FilePtr OpenFile(const ZURUnicodeString& path, const char* mode);

// Reads the next line of file into line, without its line feed and a carriage return just before
// it. The line is assembled from chunks of at most 511 bytes, so a line of any length is read
// whole, and the carriage return of a CR LF split across two chunks is still removed. False, with
// line empty, once nothing is left; a read error ends the file as its end does. A last line
// without a line feed is delivered as it stands. A line longer than a string may be is not read:
// false, with line empty and the file neither at its end nor in error.
bool GetLine(std::FILE* file, ZURUnicodeString& line);

}  // namespace lvrutl::internal
