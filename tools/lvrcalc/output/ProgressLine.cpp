#include "output/ProgressLine.h"

#include <algorithm>

namespace lvrcalc {
namespace {

// Nothing for inputs that are done within this time; then a refresh this often.
constexpr std::chrono::milliseconds kDelay{1000};
constexpr std::chrono::milliseconds kRefresh{200};
// The clock is read once per this many rows.
constexpr std::uint64_t kRowsPerClockRead = 256;

// Carriage return, then "erase to the end of the line".
constexpr const char* kEraseLine = "\r\x1b[K";

}  // namespace

std::string ProgressText(std::uint64_t rows, std::uint64_t bytesRead, std::uint64_t totalBytes,
                         double seconds) {
    std::string text = std::to_string(rows) + " rows";
    if (totalBytes > 0) {
        const std::uint64_t percent =
            std::min<std::uint64_t>(bytesRead, totalBytes) * 100 / totalBytes;
        text += "  " + std::to_string(percent) + "%";
    }
    if (seconds > 0.0) {
        text += "  " +
                std::to_string(static_cast<std::uint64_t>(static_cast<double>(rows) / seconds)) +
                " rows/s";
    }
    return text;
}

ProgressLine::ProgressLine(std::FILE* out, bool enabled, std::uint64_t totalBytes)
    : out_(out),
      enabled_(enabled),
      totalBytes_(totalBytes),
      start_(Clock::now()),
      nextRefresh_(start_ + kDelay) {}

void ProgressLine::Update(std::uint64_t rows, std::uint64_t bytesRead) {
    if (!enabled_ || rows % kRowsPerClockRead != 0) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now < nextRefresh_) {
        return;
    }
    nextRefresh_ = now + kRefresh;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(out_, "%s%s", kEraseLine,
                 ProgressText(rows, bytesRead, totalBytes_, seconds).c_str());
    std::fflush(out_);
    shown_ = true;
}

void ProgressLine::Finish() {
    if (shown_) {
        std::fputs(kEraseLine, out_);
        std::fflush(out_);
        shown_ = false;
    }
}

}  // namespace lvrcalc
