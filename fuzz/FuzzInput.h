// What the fuzz targets share to read their input: the fuzzer's bytes as NUL-terminated text in
// a heap block of exactly its size, so that the address sanitizer catches the first read past
// the NUL, and a reader that takes fixed-size numbers off the front of the bytes. Both own their
// copies; one input, one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace lvrfuzz {

// bytes[0, size) followed by a NUL, in a block of size + 1 bytes. An embedded NUL ends the text
// early, as it would for any caller.
class ExactText {
public:
    ExactText(const std::uint8_t* bytes, std::size_t size);
    explicit ExactText(const std::string& text);

    const char* get() const { return text_.get(); }
    // One past the terminating NUL: no reader may reach this address.
    const char* limit() const { return text_.get() + size_ + 1; }

private:
    std::unique_ptr<char[]> text_;
    std::size_t size_;
};

// Consumes the input from the front; a value that runs past the end reads the missing bytes as
// zero, so every input, however short, is a valid one.
class ByteReader {
public:
    ByteReader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    double Real();
    std::int32_t Int();
    // The bytes not consumed yet, all of them.
    std::string Rest();

private:
    void Take(void* out, std::size_t count);

    const std::uint8_t* bytes_;
    std::size_t size_;
};

// Ends the process with a message when a property that must hold for every input fails, so the
// fuzzer records the input as a crash.
void Require(bool holds, const char* property);

}  // namespace lvrfuzz
