// Which file a name reaches, so that lvrcalc can tell its input and its outputs apart by what
// they are rather than by how they are written: the same file through a symbolic link, a hard
// link or /dev/stdout is the same file. Free functions over the file system; any thread.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace lvrcalc {

// The folder part of path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);

// The file that path names once its symbolic links are followed (the last one may dangle).
// False with errno set when a link cannot be read or there are too many of them.
bool FollowLinks(std::string path, std::string* target);

// A regular file (its device and inode), or a name that does not exist yet (its folder's device
// and inode, and the name in it).
struct FileIdentity {
    dev_t device;
    ino_t inode;
    std::string name;  // empty for an existing file
};

// The regular file that path names, or that descriptor fd is open on; nothing for what is none
// (a device, a FIFO, a folder, a missing file).
std::optional<FileIdentity> IdentifyFile(const std::string& path);
std::optional<FileIdentity> IdentifyDescriptor(int fd);
// What writing to path would reach: the regular file, or the name that would be created, by
// its folder; nothing for what cannot be written over (a device, a FIFO, a folder) and for a
// name whose folder does not exist.
std::optional<FileIdentity> IdentifyTarget(const std::string& path);

bool SameFile(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b);

}  // namespace lvrcalc
