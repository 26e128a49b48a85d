/*
 * Turns names and descriptors into device and inode pairs through stat, which follows links, so
 * that different spellings of one file compare equal. An output name that stat cannot reach is
 * resolved link by link instead and identified by its folder and its last part. Whatever gets no
 * identity is the same as nothing else, not even another without one.
 */
#include "output/FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace lvrcalc {
namespace {

// The kernel's own limit on the links followed in one name.
constexpr int kMaxLinks = 40;

std::optional<FileIdentity> IdentifyExisting(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino, ""};
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool FollowLinks(std::string path, std::string* target) {
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat info {};
        // A name that lstat cannot find ends the walk with success, since an output may still have
        // to be created there.
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *target = path;
            return true;
        }
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t length = readlink(path.c_str(), link.data(), link.size() - 1);
        if (length < 0) {
            return false;
        }
        const std::string to(link.data(), static_cast<std::size_t>(length));
        path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
    }
    errno = ELOOP;
    return false;
}

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return IdentifyExisting(info);
}

std::optional<FileIdentity> IdentifyTarget(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        return IdentifyExisting(info);
    }
    std::string target;
    if (!FollowLinks(path, &target) || stat(FolderOf(target).c_str(), &info) != 0) {
        return std::nullopt;
    }
    // For a bare name rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    return FileIdentity{info.st_dev, info.st_ino, target.substr(target.rfind('/') + 1)};
}

std::optional<FileIdentity> IdentifyDescriptor(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    return IdentifyExisting(info);
}

bool SameFile(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
    return a && b && a->device == b->device && a->inode == b->inode && a->name == b->name;
}

}  // namespace lvrcalc
