#include "support/LargeMemory.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define LVRUTL_TESTS_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LVRUTL_TESTS_UNDER_SANITIZER 1
#endif

namespace lvrutltest {
namespace {

constexpr bool kUnderSanitizer =
#if defined(LVRUTL_TESTS_UNDER_SANITIZER)
    true;
#else
    false;
#endif

// Valgrind starts its programs with its preload libraries in LD_PRELOAD.
bool UnderValgrind() {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
}

// MemAvailable of /proc/meminfo in bytes; 0 where it cannot be read.
std::size_t AvailableBytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::size_t kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit) {
        if (key == "MemAvailable:")
            return kilobytes * 1024;
    }
    return 0;
}

}  // namespace

std::optional<std::string> WhyNotLargeMemory(std::size_t bytes) {
    const std::size_t gib = std::size_t{1} << 30;
    if (kUnderSanitizer)
        return "needs " + std::to_string(bytes / gib) + " GiB, too many under a sanitizer";
    if (UnderValgrind())
        return "needs " + std::to_string(bytes / gib) + " GiB, too many under valgrind";
    const std::size_t available = AvailableBytes();
    if (available < bytes) {
        std::ostringstream why;
        why << "needs " << bytes / gib << " GiB of memory, " << available / gib << " GiB available";
        return why.str();
    }
    return std::nullopt;
}

std::optional<std::string> WhyNotImpossibleAllocation() {
    if (kUnderSanitizer)
        return "a sanitizer ends the process on an allocation that cannot be had";
    if (UnderValgrind())
        return "valgrind ends the process on an allocation that cannot be had";
    return std::nullopt;
}

}  // namespace lvrutltest
