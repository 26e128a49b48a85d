#include "input/ChunkSplitter.h"

#include <algorithm>

namespace lvrcalc {
namespace {

// The quotes of text, counted a block at a time into one byte, which the compiler does sixteen
// bytes a step: a sixth of the instructions of std::count's 64-bit sum.
std::size_t CountQuotes(std::string_view text) {
    constexpr std::size_t kBlock = 255;  // the most that a byte's sum holds
    std::size_t quotes = 0;
    for (std::size_t start = 0; start < text.size(); start += kBlock) {
        const std::size_t end = std::min(text.size(), start + kBlock);
        unsigned char block = 0;
        for (std::size_t at = start; at < end; ++at) {
            block = static_cast<unsigned char>(block + (text[at] == '"' ? 1 : 0));
        }
        quotes += block;
    }
    return quotes;
}

}  // namespace

// The quotes of the whole text are counted at once, then the text is walked back from its end to
// the last line end with an even number of quotes before it: usually a record's length or less.
std::size_t WholeRecordsLength(std::string_view text) {
    std::size_t quotesBefore = CountQuotes(text);
    for (std::size_t at = text.size(); at > 0; --at) {
        const char c = text[at - 1];
        if (c == '"') {
            --quotesBefore;
            continue;
        }
        if (quotesBefore % 2 != 0) {
            continue;
        }
        if (c == '\n' || (c == '\r' && at < text.size())) {
            return at;
        }
    }
    return 0;
}

}  // namespace lvrcalc
