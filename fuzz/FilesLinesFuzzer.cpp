// Fuzz target: the text comparison's line reader over the input as a stream (fmemopen), any bytes,
// NUL included. Besides the sanitizers it checks that the lines read are the input split at its
// line feeds, each without its line feed and one carriage return before it, a last piece without
// a line feed delivered when not empty: joined back, the lines give the input less its line ends.
// The reader's source is compiled into this target, as the library keeps it internal.

#include "FuzzInput.h"

#include "LVRUTLCommon/files/internal/CompareFileSupport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using lvrfuzz::Require;

// The lines as the reader must deliver them, found with std::string alone.
std::vector<std::string> ExpectedLines(const std::string& input) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t feed = input.find('\n'); feed != std::string::npos;
         feed = input.find('\n', start)) {
        std::string line = input.substr(start, feed - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = feed + 1;
    }
    if (start < input.size())
        lines.push_back(input.substr(start));
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;  // fmemopen takes no empty buffer; the suite covers the empty file
    std::string input(reinterpret_cast<const char*>(data), size);
    std::FILE* stream = fmemopen(input.data(), input.size(), "r");
    Require(stream != nullptr, "fmemopen opens the input");
    std::vector<std::string> lines;
    ZURUnicodeString line;
    while (lvrutl::internal::GetLine(stream, line))
        lines.emplace_back(line.ConvertToChar(), static_cast<std::size_t>(line.GetLengthInByte()));
    Require(line.GetLengthInChar() == 0, "the read that finds nothing leaves the line empty");
    Require(!lvrutl::internal::GetLine(stream, line), "nothing more after the end");
    std::fclose(stream);
    Require(lines == ExpectedLines(input),
            "the lines are the input split at its line feeds, without CR LF or LF");
    return 0;
}
