// The shipped lvrcalc parses its input in chunks of a megabyte: enough to keep a worker busy for
// a millisecond or two, few enough in flight (two per worker) to keep memory small.

#include "CsvJob.h"

namespace lvrcalc {

std::size_t BuildChunkBytes() {
    return std::size_t{1} << 20;
}

}  // namespace lvrcalc
