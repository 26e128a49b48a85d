// What the binary tests share: byte images written as hexadecimal text ("3FF0..."), the bits of a
// double, standard I/O streams over given bytes or an empty scratch file, and reading back what a
// stream wrote.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace lvrtest {

inline std::uint64_t BitsOf(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline double FromBits(std::uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// "0A0B" for the bytes 0A 0B; upper-case digits, no separators.
std::string Hex(const unsigned char* bytes, std::size_t count);
std::string Hex(const std::vector<unsigned char>& bytes);
std::vector<unsigned char> Bytes(const std::string& hex);

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// A stream that reads exactly the given bytes (the stream keeps its own copy of them).
class MemoryFile {
public:
    explicit MemoryFile(const std::string& bytes);
    FILE* get() const { return file_.get(); }

private:
    std::string bytes_;
    File file_;
};

// An empty read-write binary file that disappears when closed.
File ScratchFile();
// Every byte of f from its start; f's position is left at its end.
std::string ContentsOf(FILE* f);
// Every byte of the named file; empty when it cannot be read.
std::string ContentsOf(const std::string& path);

}  // namespace lvrtest
