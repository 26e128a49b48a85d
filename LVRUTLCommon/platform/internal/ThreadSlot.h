// One object of type T per thread, read at a fixed offset from the thread pointer: the
// initial-exec TLS model, which in a shared library saves the call to __tls_get_addr that the
// default model makes at each use. It takes room from glibc's static TLS reserve (512 bytes by
// default), which a library that a host links always gets and one that it loads later with
// dlopen gets from that reserve: keep what lives here to a few dozen bytes. T is initialised
// as a constant (zeroes, or its default member initialisers) and has no destructor to run, so
// that no construction is checked at each use and the object stays readable while the thread's
// destructors run. Not installed.
#pragma once

#include <type_traits>

namespace lvrutl::internal {

template <typename T>
T& ThreadSlot() {
    static_assert(std::is_trivially_destructible_v<T>, "a thread slot is never destroyed");
    [[gnu::tls_model("initial-exec")]] static thread_local T slot;
    return slot;
}

}  // namespace lvrutl::internal
