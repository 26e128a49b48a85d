// The logger's time stamp: local time to the millisecond, as in 2024-03-05 14:07:09,042.
#include "LVRUTLCommon/diagnostics/LVRUTLLogger.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <ratio>

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;  // 100 ns
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerMillisecond = 10000;

}  // namespace

// The clock is read once, so the seconds and the milliseconds belong to the same moment.
// localtime_r fills a record of our own, where localtime's shared one could be overwritten by
// another thread logging at the same time. The time zone is the one the set-up read.
ZURUnicodeString LVRUTLLogger::getLocalDateToString() {
    const std::int64_t ticks =
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::time_t seconds = static_cast<std::time_t>(ticks / kTicksPerSecond);
    const int milliseconds = static_cast<int>((ticks % kTicksPerSecond) / kTicksPerMillisecond);
    char text[32] = {};
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr ||
        std::strftime(text, 20, "%Y-%m-%d %H:%M:%S", &local) == 0)
        text[0] = '\0';
    std::snprintf(text + std::char_traits<char>::length(text), 8, ",%03i", milliseconds);
    return ZURUnicodeString(text);
}
