// OutputFile: where lvrcalc writes its CSV and its list of failures. Standard output, or a file
// that appears under its name only once it is complete: it is written under a temporary name in
// the same folder and renamed over the target by Commit, keeping an existing file's permissions
// (and, where the process may, its owner and group). Without Commit, and on every way out that
// ExitCleanup catches, the temporary file is removed. A symbolic link is followed and its target
// replaced; an existing file is replaced only when the user may write it and it has no other
// name (hard link); a target that is no regular file (a device such as /dev/null, a FIFO, a
// terminal) is written directly. Every write is checked. Owns its descriptor; one thread.
#pragma once

#include <string>
#include <string_view>

struct stat;

namespace lvrcalc {

class OutputFile {
public:
    OutputFile() = default;
    // A file that was not committed is removed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Standard output for an empty path or "-", otherwise path as above. False with error() set
    // when it cannot be created.
    bool Open(const std::string& path);
    // Whether the output goes to a terminal.
    bool IsTerminal() const;

    // Appends bytes. False with error() set when writing failed; later writes then do nothing.
    bool Write(std::string_view bytes);
    // Gives a temporary file its final name. False with error() set when writing failed; the
    // temporary file is then removed.
    bool Commit();

    const std::string& error() const { return error_; }

private:
    bool OpenDirect(const std::string& path);
    // Whether an existing regular file may be replaced; error() says why not.
    bool MayReplace(const std::string& target, const struct stat& info);
    // existing holds the target's status when it exists, null otherwise.
    bool OpenTemporary(const std::string& target, const struct stat* existing);
    void Discard();

    int fd_ = -1;
    bool ownsFd_ = false;
    std::string path_;      // the name given, for messages
    std::string target_;    // the file renamed over; empty when written directly
    std::string tempPath_;  // the name written to until Commit
    int watchSlot_ = -1;    // the ExitCleanup slot of tempPath_
    std::string error_;
};

// The temporary name for target: in its folder, hidden, within name-length bytes per name.
std::string TemporaryPattern(const std::string& target, std::size_t nameMax);

}  // namespace lvrcalc
