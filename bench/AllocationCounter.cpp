/*
 * Replaces the global operator new and delete so that each request passes through one counting
 * function before malloc, and each release goes to free.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace lvrbench {
namespace {

// Constant-initialised, so allocations made by other static initialisers are counted too.
std::atomic<std::uint64_t> allocations{0};

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which operator new would take for exhaustion; asking for one byte
    // avoids that.
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

std::uint64_t AllocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

}  // namespace lvrbench

// The replacements. The aligned forms are left to the standard library: they allocate apart
// from these and free what they allocated themselves.
void* operator new(std::size_t size) {
    if (void* block = lvrbench::Allocate(size)) {
        return block;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    // Forwards to the plain form, which does the counting, so an array allocation adds one, not
    // two.
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return lvrbench::Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return lvrbench::Allocate(size);
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete[](void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

// Called when a constructor throws inside a nothrow new expression.
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
