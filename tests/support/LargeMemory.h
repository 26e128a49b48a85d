// The gate of the tests that need gigabytes: they run only where the memory is there and no
// sanitizer or valgrind multiplies what they take. One call per test, any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace lvrutltest {

// Why a test that needs bytes of memory cannot run here (for GTEST_SKIP), or nothing when it can:
// the build runs under a sanitizer or valgrind, or the machine has less available than that.
std::optional<std::string> WhyNotLargeMemory(std::size_t bytes);

}  // namespace lvrutltest
