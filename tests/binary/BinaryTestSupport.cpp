/*
 * Converts between bytes and hexadecimal text and supplies the stdio streams that the binary tests
 * read and write.
 */
#include "binary/BinaryTestSupport.h"

#include <fstream>
#include <iterator>

namespace lvrtest {

std::string Hex(const unsigned char* bytes, std::size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0F];
    }
    return hex;
}

std::string Hex(const std::vector<unsigned char>& bytes) {
    return Hex(bytes.data(), bytes.size());
}

// Takes two digits per byte. An odd last digit is ignored, and std::stoi throws if a pair does not
// start with a hexadecimal digit.
std::vector<unsigned char> Bytes(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

MemoryFile::MemoryFile(const std::string& bytes) : bytes_(bytes) {
    // fmemopen refuses a buffer of size 0; one spare byte that the stream never reaches.
    bytes_.push_back('\0');
    // The length comes from the argument, not from the extended copy, so three bytes give a stream
    // of three over a buffer of four. The pointer is taken after push_back, which may move the
    // buffer.
    file_.reset(fmemopen(bytes_.data(), bytes.size() == 0 ? 1 : bytes.size(), "rb"));
    if (bytes.empty()) {
        std::fgetc(file_.get());  // the spare byte: the stream is now at its end
    }
}

File ScratchFile() {
    return File(std::tmpfile());
}

std::string ContentsOf(FILE* f) {
    // Pushes out buffered writes before the position changes and reading starts.
    std::fflush(f);
    std::rewind(f);
    std::string contents;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) {
        contents += static_cast<char>(c);
    }
    return contents;
}

std::string ContentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace lvrtest
