// The benchmark program's count of heap allocations: the program replaces the global operator
// new (plain, array and nothrow forms), so every allocation through it, the library's and the
// peers' included, is counted. The count is atomic and may be read from any thread.
#pragma once

#include <cstdint>

namespace lvrbench {

// Allocations through operator new since the program started.
std::uint64_t AllocationCount();

}  // namespace lvrbench
