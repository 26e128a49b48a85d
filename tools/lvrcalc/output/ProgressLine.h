// ProgressLine: the line on standard error that tells how far lvrcalc has come through a long
// input (rows, percent of the file, rows per second). It appears only once the work has taken
// more than a second, and is erased at the end. Does not own the stream; one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace lvrcalc {

class ProgressLine {
public:
    // Shows nothing unless enabled. totalBytes is the input's size, 0 when unknown (a pipe):
    // the percentage is then left out.
    ProgressLine(std::FILE* out, bool enabled, std::uint64_t totalBytes);
    ~ProgressLine() { Finish(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Called after every row; cheap when nothing is to be shown.
    void Update(std::uint64_t rows, std::uint64_t bytesRead);
    // Erases the line if it was shown.
    void Finish();

private:
    using Clock = std::chrono::steady_clock;

    std::FILE* out_;
    bool enabled_;
    bool shown_ = false;
    std::uint64_t totalBytes_;
    Clock::time_point start_;
    Clock::time_point nextRefresh_;
};

// The text of the progress line: "12345 rows  40%  6170 rows/s". seconds is the time spent so
// far; the rate is left out until it is positive.
std::string ProgressText(std::uint64_t rows, std::uint64_t bytesRead, std::uint64_t totalBytes,
                         double seconds);

}  // namespace lvrcalc
