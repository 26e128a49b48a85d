#include "BenchEngine.h"

namespace lvrbench {

// Built in place of MuparserEngine.cpp when the configure step found no muparser.
std::unique_ptr<BenchEngine> MakeMuparserEngine() {
    return MakeAbsentEngine("muparser was not found at configure time (Debian: libmuparser-dev)");
}

}  // namespace lvrbench
