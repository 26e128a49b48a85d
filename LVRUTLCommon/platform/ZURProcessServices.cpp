/*
 * Asks the kernel or the clock anew at each call and converts the answer to a fixed-width unsigned
 * integer.
 */
#include "LVRUTLCommon/platform/ZURProcessServices.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

std::uint32_t ZURGetCurrentProcessId() {
    return static_cast<std::uint32_t>(::getpid());
}

// glibc 2.30 offers gettid(); the system call works with every version.
std::uint32_t ZURGetCurrentThreadId() {
    return static_cast<std::uint32_t>(::syscall(SYS_gettid));
}

std::uint64_t ZURGetTickCount64() {
    // The steady clock never runs backwards, so a later reading minus an earlier one cannot wrap
    // below zero.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}
