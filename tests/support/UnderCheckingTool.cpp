/*
 * Settles the sanitizer question when compiled, from the compiler's macros, and the valgrind
 * question at run time, from the environment.
 */
#include "support/UnderCheckingTool.h"

#include <cstdlib>
#include <cstring>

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

bool UnderSanitizer() {
#if defined(LVRUTL_TESTS_UNDER_SANITIZER)
    return true;
#else
    return false;
#endif
}

// Valgrind starts its programs with its preload libraries in LD_PRELOAD.
bool UnderValgrind() {
    const char* preload = std::getenv("LD_PRELOAD");
    // getenv gives null for an unset variable, which strstr must not be handed.
    return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
}

}  // namespace lvrutltest
