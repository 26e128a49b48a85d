// The handle-based text file of ZURFileSystem.h: a process-wide table of open FILE*, where
// handle h names entry h - 1. Files are never closed, so a handle never dangles or gets reused.
#include "LVRUTLCommon/platform/ZURFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace {

class OpenFiles {
public:
    unsigned int Add(std::FILE* file) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (files_.size() >= std::numeric_limits<unsigned int>::max())
            return 0;
        files_.push_back(file);
        return static_cast<unsigned int>(files_.size());
    }

    bool Puts(unsigned int handle, const char* text) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::FILE* file = Find(handle);
        return file != nullptr && std::fputs(text, file) >= 0;
    }

    void Flush(unsigned int handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::FILE* file = Find(handle);
        if (file != nullptr)
            std::fflush(file);
    }

private:
    std::FILE* Find(unsigned int handle) const {
        if (handle == 0 || handle > files_.size())
            return nullptr;
        return files_[handle - 1];
    }

    std::mutex mutex_;
    std::vector<std::FILE*> files_;
};

// Never destroyed: the log may still write from other static destructors at process exit, and
// the C library flushes the files itself then.
OpenFiles& TheOpenFiles() {
    static OpenFiles* const files = new OpenFiles;
    return *files;
}

// fopen modes as POSIX knows them: "t" is a text-mode marker of other systems and is dropped.
std::string PosixMode(const char* mode) {
    std::string posix;
    for (const char* c = mode; *c != '\0'; ++c) {
        if (*c != 't')
            posix += *c;
    }
    return posix;
}

// Enters file into the table: 0 and its handle, or -1, a handle of 0 and the file closed.
std::int32_t Register(std::FILE* file, unsigned int* handle) {
    *handle = TheOpenFiles().Add(file);
    if (*handle != 0)
        return 0;
    std::fclose(file);
    return -1;
}

bool IsOwnRegularFile(int fd) {
    struct stat status;
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
           status.st_nlink == 1;
}

}  // namespace

std::int32_t ZURFOpen(const ZURUnicodeString& path, const char* mode, unsigned int* handle) {
    if (handle == nullptr)
        return -1;
    *handle = 0;
    if (mode == nullptr)
        return -1;
    std::FILE* file = std::fopen(path.ConvertToChar(), PosixMode(mode).c_str());
    if (file == nullptr)
        return -1;
    return Register(file, handle);
}

// The checks are made on the descriptor opened, not on the name, so nothing can be swapped in
// between; emptying comes last, so a file that fails them is left as it was. O_NONBLOCK makes
// opening a FIFO without a reader fail instead of wait, and changes nothing for a regular file.
std::int32_t ZURFOpenOwnFile(const ZURUnicodeString& path, unsigned int* handle) {
    if (handle == nullptr)
        return -1;
    *handle = 0;
    const int fd = ::open(path.ConvertToChar(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    if (!IsOwnRegularFile(fd) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    std::FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        ::close(fd);
        return -1;
    }
    return Register(file, handle);
}

void ZURFPuts(const char* text, unsigned int handle, int* status) {
    const bool written = text != nullptr && TheOpenFiles().Puts(handle, text);
    if (status != nullptr)
        *status = written ? 0 : -1;
}

void ZURFFlush(unsigned int handle) {
    TheOpenFiles().Flush(handle);
}
