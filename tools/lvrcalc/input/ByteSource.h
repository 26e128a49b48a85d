// ByteSource: the bytes of an input (a file or standard input), inflated when they are gzip's.
// What the input is, is told by its first bytes, not by its name, so that a compressed file
// under any name and a compressed stream through a pipe both read as their text; several gzip
// members one after another read as one text, as gzip writes them. Does not own the descriptor;
// one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lvrcalc {

class ByteSource {
public:
    // name is the input's name in messages.
    ByteSource(int fd, std::string name);
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // Reads up to size bytes of the text into out and returns how many (at least one while the
    // text goes on; a pipe's bytes are handed on as they come), 0 at its end, -1 on a failure,
    // which error() tells: a read that failed, gzip data that is damaged, cut short or followed
    // by bytes that are not gzip's.
    long Read(char* out, std::size_t size);

    // Whether the input is gzip's; known after the first Read.
    bool compressed() const { return inflater_ != nullptr; }
    // The bytes read from the descriptor so far (compressed, when the input is).
    std::size_t bytesRead() const { return rawRead_; }
    const std::string& error() const { return error_; }

private:
    struct Inflater;

    // Reads from the descriptor into raw_ behind what it holds; false on a failure.
    bool ReadRaw();
    // Reads until the input's first two bytes are known (or it ends), and starts inflating
    // when they are gzip's magic number.
    bool Settle();
    long Inflate(char* out, std::size_t size);
    long Fail(std::string message);

    int fd_;
    std::string name_;
    std::vector<unsigned char> raw_;  // bytes read from the descriptor, not yet handed on
    std::size_t rawBegin_ = 0;
    std::size_t rawEnd_ = 0;
    bool rawAtEnd_ = false;
    bool settled_ = false;
    std::size_t rawRead_ = 0;
    std::unique_ptr<Inflater> inflater_;
    std::string error_;
};

}  // namespace lvrcalc
