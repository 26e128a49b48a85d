/*
 * Squares a processor count, taken from an environment variable when that is set and from the
 * standard library otherwise.
 */
#include "LVRUTLCommon/files/LVRUTLParallel.h"

#include <cstring>
#include <thread>

#include "LVRUTLCommon/platform/ZURFileSystem.h"
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

namespace {

constexpr const char* kOverride = "LVR_PROC_COUNT_OVERRIDE";
constexpr int kOverrideDefault = 8;

}  // namespace

// Any int squares within 64 bits, a negative one included.
unsigned long long LVRUTLParallel::GetDesiredGranularity() {
    if (const char* text = ZURGetEnv(kOverride)) {
        const long long n = LVRUTLConversionFunctions::SafeStrToInt(
            text, static_cast<int>(std::strlen(text)), kOverrideDefault);
        return static_cast<unsigned long long>(n * n);
    }
    // Widened to 64 bits before the multiplication; an unknown count of 0 gives a granularity of
    // 0.
    const unsigned long long n = std::thread::hardware_concurrency();
    return n * n;
}
