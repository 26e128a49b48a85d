// The shipped lvrcalc parses its input in chunks of 256 KiB: some 5,000 records of a drill-hole
// table, half a millisecond of a worker's time. On 2 M rows, chunks of 256 KiB, 512 KiB and 1 MiB
// ran as fast as each other with 8 workers, and the two per worker in flight took 34, 54 and
// 100 MB.

#include "CsvJob.h"

namespace lvrcalc {

std::size_t BuildChunkBytes() {
    return std::size_t{256} << 10;
}

}  // namespace lvrcalc
