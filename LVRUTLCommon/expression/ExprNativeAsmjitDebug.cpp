// asmjit's three debug utilities, defined here so that the linker does not take them from
// Debian's static libasmjit.a: the member that holds them there reads stderr in a form that a
// shared library cannot hold (an R_X86_64_PC32 relocation against a symbol of the C library),
// so it cannot be linked into this one. The translation asks asmjit for no error text, and
// asmjit checks its assertions only in its debug builds.
#include <asmjit/core.h>

#include <cstdio>
#include <cstdlib>

ASMJIT_BEGIN_NAMESPACE
namespace DebugUtils {

const char* errorAsString(Error) noexcept {
    return "asmjit error";
}

void debugOutput(const char* text) noexcept {
    std::fputs(text, stderr);
}

void assertionFailed(const char* file, int line, const char* message) noexcept {
    std::fprintf(stderr, "asmjit: assertion failed at %s:%d: %s\n", file, line, message);
    std::abort();
}

}  // namespace DebugUtils
ASMJIT_END_NAMESPACE
