/*
 * Tells a test why it cannot run on this machine, or returns nothing when it can. Checking tools
 * are asked about first, and free memory counts only without them.
 */
#include "support/LargeMemory.h"

#include "support/UnderCheckingTool.h"

#include <fstream>
#include <sstream>

namespace lvrutltest {
namespace {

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
    if (UnderSanitizer())
        return "needs " + std::to_string(bytes / gib) + " GiB, too many under a sanitizer";
    if (UnderValgrind())
        return "needs " + std::to_string(bytes / gib) + " GiB, too many under valgrind";
    const std::size_t available = AvailableBytes();
    // An unreadable figure arrives as 0 and so refuses any request above zero.
    if (available < bytes) {
        std::ostringstream why;
        // Both sizes are rounded down to whole GiB, so 3.9 available reads as 3.
        why << "needs " << bytes / gib << " GiB of memory, " << available / gib << " GiB available";
        return why.str();
    }
    return std::nullopt;
}

std::optional<std::string> WhyNotImpossibleAllocation() {
    if (UnderSanitizer())
        return "a sanitizer ends the process on an allocation that cannot be had";
    if (UnderValgrind())
        return "valgrind ends the process on an allocation that cannot be had";
    return std::nullopt;
}

}  // namespace lvrutltest
