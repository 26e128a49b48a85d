// OutputFile: where lvrcalc writes its CSV, either standard output or a file that appears under
// its name only once it is complete. The file is written under a temporary name beside it and
// renamed by Commit; without Commit the temporary file is removed, so a failed run never leaves
// a partial file behind as if it were complete. Owns the stream; one thread.
#pragma once

#include <cstdio>
#include <string>

namespace lvrcalc {

class OutputFile {
public:
    OutputFile() = default;
    // Closes the stream; a file that was not committed is removed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Standard output for an empty path or "-", otherwise a temporary file beside path. False
    // with error() set when the file cannot be created.
    bool Open(const std::string& path);
    std::FILE* stream() const { return stream_; }

    // Flushes everything written and, for a file, gives it its final name. False with error()
    // set when writing failed; the temporary file is then removed.
    bool Commit();

    const std::string& error() const { return error_; }

private:
    void Discard();

    std::FILE* stream_ = nullptr;
    std::string path_;      // the final name; empty for standard output
    std::string tempPath_;  // the name written to until Commit
    std::string error_;
};

}  // namespace lvrcalc
