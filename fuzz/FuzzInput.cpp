/*
 * Decodes fuzzer bytes through a cursor: Real, Int and Rest advance one pointer and shrink one
 * count, so the order of calls decides which bytes each value gets.
 */
#include "FuzzInput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lvrfuzz {

ExactText::ExactText(const std::uint8_t* bytes, std::size_t size)
    : text_(new char[size + 1]), size_(size) {
    // An empty input may come with a null pointer, which memcpy must not receive; the block then
    // holds only the NUL.
    if (size > 0)
        std::memcpy(text_.get(), bytes, size);
    text_[size] = '\0';
}

ExactText::ExactText(const std::string& text)
    : ExactText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) {}

double ByteReader::Real() {
    double value = 0.0;
    Take(&value, sizeof value);
    return value;
}

std::int32_t ByteReader::Int() {
    std::int32_t value = 0;
    Take(&value, sizeof value);
    return value;
}

std::string ByteReader::Rest() {
    std::string rest(reinterpret_cast<const char*>(bytes_), size_);
    bytes_ += size_;
    size_ = 0;
    return rest;
}

void ByteReader::Take(void* out, std::size_t count) {
    const std::size_t available = count < size_ ? count : size_;
    // Zeroing comes first to fill any missing tail: with 3 bytes left, Int copies those 3 and its
    // fourth stays zero.
    std::memset(out, 0, count);
    if (available > 0)
        std::memcpy(out, bytes_, available);
    bytes_ += available;
    size_ -= available;
}

void Require(bool holds, const char* property) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz property violated: %s\n", property);
    std::abort();
}

}  // namespace lvrfuzz
