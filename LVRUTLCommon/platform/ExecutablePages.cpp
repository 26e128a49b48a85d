#include "LVRUTLCommon/platform/internal/ExecutablePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace lvrutl::internal {
namespace {

std::size_t PageSize() {
    static const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

}  // namespace

ExecutablePages::~ExecutablePages() {
    Release();
}

ExecutablePages::ExecutablePages(ExecutablePages&& other) noexcept
    : start_(std::exchange(other.start_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      sealed_(std::exchange(other.sealed_, false)) {}

ExecutablePages& ExecutablePages::operator=(ExecutablePages&& other) noexcept {
    if (this != &other) {
        Release();
        start_ = std::exchange(other.start_, nullptr);
        size_ = std::exchange(other.size_, 0);
        sealed_ = std::exchange(other.sealed_, false);
    }
    return *this;
}

void* ExecutablePages::Reserve(std::size_t size) {
    Release();
    const std::size_t page = PageSize();
    const std::size_t rounded = (size + page - 1) / page * page;
    if (rounded == 0)
        return nullptr;
    void* start =
        mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return nullptr;
    start_ = start;
    size_ = rounded;
    return start_;
}

const void* ExecutablePages::Seal() {
    if (start_ == nullptr || sealed_)
        return nullptr;
    if (mprotect(start_, size_, PROT_READ | PROT_EXEC) != 0) {
        Release();
        return nullptr;
    }
    // Processors whose instruction cache does not follow the data cache need the written
    // range made visible to instruction fetch; where it does, this costs nothing.
    char* begin = static_cast<char*>(start_);
    __builtin___clear_cache(begin, begin + size_);
    sealed_ = true;
    return start_;
}

void ExecutablePages::Release() {
    if (start_ != nullptr)
        munmap(start_, size_);
    start_ = nullptr;
    size_ = 0;
    sealed_ = false;
}

}  // namespace lvrutl::internal
