// The gates of the tests that need gigabytes, or an allocation refused: they run only where the
// memory is there and no sanitizer or valgrind multiplies what they take or stops the process
// on a refusal. One call per test, any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace lvrutltest {

// Why a test that needs bytes of memory cannot run here (for GTEST_SKIP), or nothing when it can:
// the build runs under a sanitizer or valgrind, or the machine has less available than that.
std::optional<std::string> WhyNotLargeMemory(std::size_t bytes);

// Why a request for more memory than any machine has cannot be seen failing here (for
// GTEST_SKIP), or nothing when operator new throws std::bad_alloc for it: a sanitizer or
// valgrind stops the process instead.
std::optional<std::string> WhyNotImpossibleAllocation();

}  // namespace lvrutltest
