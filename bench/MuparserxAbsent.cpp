#include "BenchEngine.h"

namespace lvrbench {

// Built in place of MuparserxEngine.cpp when the configure step found no muparserx.
std::unique_ptr<BenchEngine> MakeMuparserxEngine() {
    return MakeAbsentEngine("muparserx was not found at configure time (Debian: libmuparserx-dev)");
}

}  // namespace lvrbench
