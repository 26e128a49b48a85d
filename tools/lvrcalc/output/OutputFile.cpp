/*
 * Writes an output so that a regular file keeps its old content until Commit. Open picks the way:
 * standard output and devices are written in place, anything else goes to a temporary file beside
 * the target, which Commit renames over it and Discard removes. The first failed write is kept in
 * error_, after which Write refuses and Commit discards. ownsFd_ tells whether the descriptor is
 * to be closed here, and a non-empty tempPath_ that a temporary file still awaits renaming or
 * removal.
 */
#include "output/OutputFile.h"

#include "output/ExitCleanup.h"
#include "output/FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace lvrcalc {
namespace {

constexpr const char* kTemporarySuffix = ".lvrcalc-XXXXXX";

}  // namespace

std::string TemporaryPattern(const std::string& target, std::size_t nameMax) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // One place goes to the leading dot and 15 to the suffix: a limit of 255 leaves 239 for the
    // name. Cutting the name, not the whole pattern, keeps the six X at the end that mkostemp
    // needs.
    const std::size_t room = nameMax - 1 - std::strlen(kTemporarySuffix);
    if (name.size() > room) {
        name.resize(room);
    }
    return folder + "." + name + kTemporarySuffix;
}

OutputFile::~OutputFile() {
    Discard();
}

bool OutputFile::Open(const std::string& path) {
    if (path.empty() || path == "-") {
        fd_ = STDOUT_FILENO;
        return true;
    }
    path_ = path;
    // A device, a FIFO or a terminal, also one reached through /dev/stdout, is written in place.
    struct stat info {};
    const bool exists = stat(path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        return OpenDirect(path);
    }
    std::string target;
    // rename replaces a link itself, not what it points to, so the links are followed first and
    // stay in place.
    if (!FollowLinks(path, &target)) {
        error_ = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    if (exists && !MayReplace(target, info)) {
        return false;
    }
    return OpenTemporary(target, exists ? &info : nullptr);
}

// A file the user may not write is not replaced, although the folder would allow it; nor is
// one with other names, which would go on showing the old content.
bool OutputFile::MayReplace(const std::string& target, const struct stat& info) {
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        error_ = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    if (info.st_nlink > 1) {
        error_ = "cannot write " + path_ + ": it has " + std::to_string(info.st_nlink) +
                 " hard links, whose other names would keep the old content; write to another "
                 "file, or remove the other links first";
        return false;
    }
    return true;
}

bool OutputFile::OpenDirect(const std::string& path) {
    fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = "cannot open " + path_ + ": " + std::strerror(errno);
        return false;
    }
    ownsFd_ = true;
    return true;
}

bool OutputFile::OpenTemporary(const std::string& target, const struct stat* existing) {
    // pathconf gives -1 when there is no fixed limit or it cannot tell; NAME_MAX then stands in.
    const long nameMax = pathconf(FolderOf(target).c_str(), _PC_NAME_MAX);
    std::string pattern = TemporaryPattern(
        target, nameMax > 0 ? static_cast<std::size_t>(nameMax) : std::size_t{NAME_MAX});
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = "cannot create " + path_ + ": " + std::strerror(errno);
        return false;
    }
    ownsFd_ = true;
    tempPath_ = pattern;
    target_ = target;
    watchSlot_ = WatchTemporary(tempPath_);
    // mkstemp creates the file readable by its owner only: an existing file's permissions are
    // kept, a new file gets those that creating it plainly would have given.
    if (existing != nullptr) {
        // Only a privileged process may give the file away; otherwise it stays the user's.
        static_cast<void>(fchown(fd_, existing->st_uid, existing->st_gid));
        // This comes after fchown, which may clear the set-user-ID and set-group-ID bits that the
        // old mode carries.
        fchmod(fd_, existing->st_mode & 07777);
        return true;
    }
    // umask tells the mask only by setting a new one, so the old one is put back at once; a mask
    // of 022 turns 0666 into 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, static_cast<mode_t>(0666 & ~mask));
    return true;
}

bool OutputFile::IsTerminal() const {
    return fd_ >= 0 && isatty(fd_) != 0;
}

bool OutputFile::Write(std::string_view bytes) {
    if (!error_.empty()) {
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t wrote = write(fd_, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            error_ = "cannot write " + (path_.empty() ? std::string("standard output") : path_) +
                     ": " + std::strerror(errno);
            return false;
        }
        // write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

bool OutputFile::Commit() {
    if (!error_.empty()) {
        Discard();
        return false;
    }
    if (!ownsFd_) {
        fd_ = -1;
        return true;
    }
    const int fd = fd_;
    // Cleared before close, so that Discard, run when close or rename fails, does not close the
    // same number again but still removes the temporary file.
    fd_ = -1;
    ownsFd_ = false;
    if (close(fd) != 0) {
        error_ = "cannot write " + path_ + ": " + std::strerror(errno);
        Discard();
        return false;
    }
    if (tempPath_.empty()) {
        return true;
    }
    if (std::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        error_ = "cannot create " + path_ + ": " + std::strerror(errno);
        Discard();
        return false;
    }
    tempPath_.clear();
    // Released only after the rename: a signal in between finds no file left under the temporary
    // name, whereas releasing earlier could leave the temporary file behind.
    ForgetTemporary(watchSlot_);
    watchSlot_ = -1;
    return true;
}

void OutputFile::Discard() {
    if (ownsFd_) {
        close(fd_);
    }
    ownsFd_ = false;
    fd_ = -1;
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
        ForgetTemporary(watchSlot_);
        watchSlot_ = -1;
    }
}

}  // namespace lvrcalc
