// The test builds of lvrcalc (lvrcalc_chunks, lvrcalc_walker) cut their input into chunks of
// LVRCALC_TEST_CHUNK_BYTES bytes when the tests set it, so that chunk boundaries fall inside
// quoted fields, between CR and LF, and through fields longer than a chunk. The shipped program
// has no such setting.

#include "CsvJob.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace lvrcalc {

std::size_t BuildChunkBytes() {
    const char* bytes = std::getenv("LVRCALC_TEST_CHUNK_BYTES");
    if (bytes == nullptr || *bytes == '\0') {
        return std::size_t{256} << 10;  // as the shipped program
    }
    return std::max<std::size_t>(1, std::stoul(bytes));
}

}  // namespace lvrcalc
