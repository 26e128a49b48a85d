/*
 * Built without muparser, bulk evaluation always fails with a reason and writes no results.
 */
#include "ProgramBenchmarks.h"

namespace lvrbench {

bool MuparserBulk(const char*, const double*, const double*, const double*, std::size_t, double*,
                  std::string* why) {
    *why = "muparser is not built in (Debian: libmuparser-dev)";
    return false;
}

}  // namespace lvrbench
