// The loop that both Base64 stream conversions share: the input read in blocks of a fixed size,
// each block converted into a buffer of its own and written out. Not installed.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <new>
#include <ostream>

namespace lvrutl::internal {

// Reads up to inputSize characters of in at a time, converts those the read extracted with
// step(block, count, buffer), which returns the characters it wrote to buffer (outputSize of
// them at most), and writes them to out; ends when in leaves the good state or a read extracts
// nothing. When the two buffers cannot be allocated, nothing is read or written and out's badbit
// is set. Returns whether the buffers were allocated.
template <typename Step>
bool ConvertBase64Stream(std::istream& in, std::ostream& out, int inputSize, std::size_t outputSize,
                         Step step) {
    const std::unique_ptr<char[]> input(
        new (std::nothrow) char[static_cast<std::size_t>(inputSize)]);
    const std::unique_ptr<char[]> output(new (std::nothrow) char[outputSize]);
    if (input == nullptr || output == nullptr) {
        out.setstate(std::ios_base::badbit);
        return false;
    }
    while (in.good()) {
        in.read(input.get(), inputSize);
        const std::streamsize extracted = in.gcount();
        if (extracted == 0) {
            break;
        }
        const int written = step(input.get(), static_cast<int>(extracted), output.get());
        out.write(output.get(), written);
    }
    return true;
}

}  // namespace lvrutl::internal
