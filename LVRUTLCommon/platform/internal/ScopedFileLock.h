// A standard I/O stream's lock held for a scope, and the transfers that rely on it being held.
// A loop of small transfers then takes the lock once instead of once per call, while each
// transfer stays a call of its own with the standard results. Not installed.
#pragma once

#include <cstddef>
#include <cstdio>

namespace lvrutl::internal {

// Locks f for the lifetime of the object; other threads' calls on f wait until it ends.
class ScopedFileLock {
public:
    explicit ScopedFileLock(FILE* f) : f_(f) { flockfile(f_); }
    ~ScopedFileLock() { funlockfile(f_); }
    ScopedFileLock(const ScopedFileLock&) = delete;
    ScopedFileLock& operator=(const ScopedFileLock&) = delete;

private:
    FILE* f_;
};

// fread and fwrite for a caller that holds f's lock (ScopedFileLock).
inline std::size_t ReadLocked(void* data, std::size_t size, std::size_t count, FILE* f) {
    return fread_unlocked(data, size, count, f);
}

inline std::size_t WriteLocked(const void* data, std::size_t size, std::size_t count, FILE* f) {
    return fwrite_unlocked(data, size, count, f);
}

}  // namespace lvrutl::internal
