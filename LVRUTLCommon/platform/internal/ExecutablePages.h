// Pages that hold machine code the library writes at run time, such as a compiled program's
// native code: they are written while only readable and writable, then made only readable and
// executable, and never writable again, so that no page is ever writable and executable at
// once. The object owns its pages and releases them when it is destroyed or given new ones;
// moving it hands them over. Sealed pages may be executed from any number of threads at once;
// writing and sealing are for one thread. Not installed.
#pragma once

#include <cstddef>

namespace lvrutl::internal {

class ExecutablePages {
public:
    ExecutablePages() = default;
    ~ExecutablePages();
    ExecutablePages(ExecutablePages&& other) noexcept;
    ExecutablePages& operator=(ExecutablePages&& other) noexcept;
    ExecutablePages(const ExecutablePages&) = delete;
    ExecutablePages& operator=(const ExecutablePages&) = delete;

    // Fresh writable pages of at least size bytes, in place of any held: their start, or null
    // (and nothing held) when the system gives none.
    [[nodiscard]] void* Reserve(std::size_t size);
    // Makes the reserved pages executable and no longer writable, for good: their start, or
    // null (and nothing held) when the system refuses or nothing is reserved.
    [[nodiscard]] const void* Seal();

private:
    void Release();

    void* start_ = nullptr;
    std::size_t size_ = 0;
    bool sealed_ = false;
};

}  // namespace lvrutl::internal
