#include "input/ChunkSplitter.h"

#include <algorithm>

namespace lvrcalc {

// The quotes of the whole text are counted at once (a vectorised count), then the text is walked
// back from its end to the last line end with an even number of quotes before it: usually a
// record's length or less.
std::size_t WholeRecordsLength(std::string_view text) {
    auto quotesBefore = static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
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
