/*
 * Implements environment lookup, path handling and directory and file calls on top of POSIX and
 * the standard library, turning each failure into -1. Joining works on the strings in place, while
 * splitting goes through std::string and its byte searches. That is sound for UTF-8, where the
 * byte of '/' never occurs inside a longer character.
 */
#include "LVRUTLCommon/platform/ZURFileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr char kSeparator = '/';
constexpr const char* kDefaultTempDirectory = "/tmp";

std::string ToStdString(const ZURUnicodeString& s) {
    // Passing the length keeps the bytes after an embedded null.
    return std::string(s.ConvertToChar(), static_cast<std::size_t>(s.GetLengthInByte()));
}

ZURUnicodeString FromStdString(const std::string& s) {
    return ZURUnicodeString(s.data(), s.size());
}

bool IsDirectory(const char* path) {
    // The overload with an error code gives false for a missing or unreadable path instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

char* ZURGetEnv(const char* name) {
    if (name == nullptr)
        return nullptr;
    return std::getenv(name);
}

std::int32_t ZURGetTempDirectory(ZURUnicodeString** out) {
    if (out == nullptr)
        return -1;
    *out = nullptr;
    const char* tmpdir = ZURGetEnv("TMPDIR");
    // An empty TMPDIR counts as unset. The pointer may refer to the environment's own text, which
    // is copied only once the directory is known to exist.
    const char* directory = (tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : kDefaultTempDirectory;
    if (!IsDirectory(directory))
        return -1;
    *out = new ZURUnicodeString(directory);
    return 0;
}

std::int32_t ZURMakePath(ZURUnicodeString* dir, ZURUnicodeString* name) {
    if (dir == nullptr || name == nullptr)
        return -1;
    if (name->GetLengthInChar() == 0)
        return 0;
    if (dir->GetLengthInChar() == 0) {
        *dir = *name;
        return 0;
    }
    // Both strings are non-empty from here on, so the first and last index exist. "a/" with "/b"
    // drops one separator, "a" with "b" gains one, and the mixed cases are appended as they are;
    // all give "a/b".
    const bool dir_ends_in_separator = (*dir)[dir->GetLengthInChar() - 1] == kSeparator;
    const bool name_starts_with_separator = (*name)[0] == kSeparator;
    if (dir_ends_in_separator && name_starts_with_separator) {
        *dir += name->SubString(1, -1);
        return 0;
    }
    if (!dir_ends_in_separator && !name_starts_with_separator)
        *dir += ZURUnicodeChar(kSeparator);
    *dir += *name;
    return 0;
}

std::int32_t ZURSplitPathEx(const ZURUnicodeString* path, ZURUnicodeString* dir,
                            ZURUnicodeString* name) {
    // Both parts are computed before either output is written: an output may be path itself.
    const std::string text = path == nullptr ? std::string() : ToStdString(*path);
    const std::size_t last = text.rfind(kSeparator);
    std::string directory;
    std::string component = text;
    if (last != std::string::npos) {
        component = text.substr(last + 1);
        // Skips the whole run of separators before the component: for "a//b" last is 2 and kept is
        // 0, giving "a" and "b". For "/b" nothing but separators is found, so the directory is
        // "/".
        const std::size_t kept = text.find_last_not_of(kSeparator, last);
        directory =
            kept == std::string::npos ? std::string(1, kSeparator) : text.substr(0, kept + 1);
    }
    if (dir != nullptr)
        *dir = FromStdString(directory);
    if (name != nullptr)
        *name = FromStdString(component);
    return path == nullptr ? -1 : 0;
}

std::int32_t _ZURCreateDirectory(const ZURUnicodeString& path) {
    return ::mkdir(path.ConvertToChar(), 0777) == 0 ? 0 : -1;
}

std::int32_t ZURCreatePrivateDirectory(const ZURUnicodeString& path) {
    return ::mkdir(path.ConvertToChar(), 0700) == 0 ? 0 : -1;
}

std::int32_t _ZURDeleteFile(const ZURUnicodeString& path) {
    return ::unlink(path.ConvertToChar()) == 0 ? 0 : -1;
}

ZURLibStatus ZURDeleteDirectory(const ZURUnicodeString& path) {
    return ::rmdir(path.ConvertToChar()) == 0 ? 0 : -1;
}
