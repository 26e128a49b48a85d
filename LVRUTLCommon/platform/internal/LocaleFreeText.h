// Number <-> text primitives that ignore the process locale. The library's text forms of numbers
// are stored in files and exchanged between programs, so a host that switched to a decimal-comma
// locale must still read and write "0.5". Not installed; every function is thread-safe.
#pragma once

#include <string>

namespace lvrutl::internal {

// Switches the calling thread to the "C" locale for its lifetime and back afterwards. Other
// threads are not affected.
class ScopedCLocale {
public:
    ScopedCLocale();
    ~ScopedCLocale();
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    void* previous_;  // the thread's locale_t before the switch
};

// printf into a std::string of whatever length the text needs, in the "C" locale.
std::string FormatLocaleFree(const char* format, ...) __attribute__((format(printf, 1, 2)));

// strtod in the "C" locale.
double StrtodLocaleFree(const char* text, char** end);

}  // namespace lvrutl::internal
