// What the Base64 tests share: each conversion run on std::string, and sample bytes.
#pragma once

#include <cstddef>
#include <string>

namespace lvrtest {

// The whole-buffer encoding of bytes, from an output of exactly the length announced.
std::string Base64Encoded(const std::string& bytes);
// The stream conversions through an object made with bufferSize.
std::string Base64EncodedByStream(const std::string& bytes, int bufferSize);
std::string Base64DecodedByStream(const std::string& text, int bufferSize);

// count bytes of a fixed sequence that takes every byte value within 256 bytes.
std::string SampleBytes(std::size_t count);

}  // namespace lvrtest
