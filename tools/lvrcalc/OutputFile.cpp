/*
 * Keeps the state of one output in two names: path_ is the destination, and a nonempty tempPath_
 * marks a file that Discard still has to unlink. Open comes first, then writing through stream(),
 * then Commit. For standard output both names stay empty, so stdout is flushed but not closed.
 */
#include "OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lvrcalc {
namespace {

// mkstemp creates the file readable by its owner only; the finished file gets the permissions
// that a plain fopen would have given it.
void GiveDefaultPermissions(int fd) {
    // The mask can be read only by setting it, hence the second call that puts it back. A mask of
    // 022 gives 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, static_cast<mode_t>(0666 & ~mask));
}

}  // namespace

OutputFile::~OutputFile() {
    Discard();
}

bool OutputFile::Open(const std::string& path) {
    if (path.empty() || path == "-") {
        stream_ = stdout;
        return true;
    }
    path_ = path;
    std::string pattern = path + ".lvrcalc-XXXXXX";
    // mkstemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error_ = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    tempPath_ = name.data();
    GiveDefaultPermissions(fd);
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
        error_ = "cannot write " + path + ": " + std::strerror(errno);
        close(fd);
        unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    return true;
}

bool OutputFile::Commit() {
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    // Saved now because fclose below may change errno.
    const int writeError = errno;
    if (path_.empty()) {
        stream_ = nullptr;
        if (!written) {
            error_ = std::string("cannot write standard output: ") + std::strerror(writeError);
        }
        return written;
    }
    // The stream is closed even after a failed flush, and then forgotten so that Discard does not
    // close it a second time.
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        error_ = "cannot write " + path_ + ": " + std::strerror(written ? errno : writeError);
        Discard();
        return false;
    }
    if (std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        error_ = "cannot create " + path_ + ": " + std::strerror(errno);
        Discard();
        return false;
    }
    // With the name cleared, the destructor has nothing left to unlink.
    tempPath_.clear();
    return true;
}

void OutputFile::Discard() {
    if (stream_ != nullptr && stream_ != stdout) {
        std::fclose(stream_);
    }
    stream_ = nullptr;
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

}  // namespace lvrcalc
