// The file-system and environment services the library calls on: environment lookup, the
// temporary directory, path joining and splitting, directory and file creation and deletion, and
// a handle-based text file for the log. Paths are ZURUnicodeString with '/' as the separator; a
// negative status means failure. Every function may be called from any thread: the open files sit
// in one process-wide table behind a lock, and each write is done whole while that lock is held.
#pragma once

#include <cstdint>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

using ZURLibStatus = std::int32_t;

// The value of the environment variable name, read fresh at each call; null when it is unset or
// name is null. The text belongs to the environment and stays valid until the environment is
// changed; the host must not change it while other threads read it.
LVRUTL_API char* ZURGetEnv(const char* name);

// On success (0) *out is a new string naming the temporary directory, which the caller deletes:
// TMPDIR when it is set and not empty, else "/tmp". -1 and a null *out when that directory does
// not exist (or is not a directory); -1 alone when out is null.
LVRUTL_API std::int32_t ZURGetTempDirectory(ZURUnicodeString** out);

// Joins dir and name with '/' into dir: no separator is doubled, an empty dir gives name and an
// empty name leaves dir as it is. A name that begins with '/' is still appended, not taken as an
// absolute path. 0, or -1 with dir untouched when either pointer is null.
LVRUTL_API std::int32_t ZURMakePath(ZURUnicodeString* dir, ZURUnicodeString* name);

// Splits path at its last '/' into the directory part, without its trailing separators (empty for
// a bare name, "/" for a name in the root), and the last component (empty when path ends in '/').
// Either output may be null, and either may be path itself. 0, or -1 with both outputs emptied
// when path is null.
LVRUTL_API std::int32_t ZURSplitPathEx(const ZURUnicodeString* path, ZURUnicodeString* dir,
                                       ZURUnicodeString* name);

// Creates one directory (its parent must exist) with the default permissions less the umask.
// 0 when it was created; -1 otherwise, also when something of that name already exists.
LVRUTL_API std::int32_t _ZURCreateDirectory(const ZURUnicodeString& path);

// Creates one directory (its parent must exist) that only its owner may read, write or enter
// (0700; the umask can take away, never add). 0 when it was created; -1 otherwise, also when
// something of that name already exists, a symbolic link included, which is never followed.
LVRUTL_API std::int32_t ZURCreatePrivateDirectory(const ZURUnicodeString& path);

// Deletes a file (a symbolic link itself, not its target): 0 on success, -1 otherwise; a
// directory is never deleted.
LVRUTL_API std::int32_t _ZURDeleteFile(const ZURUnicodeString& path);

// Deletes an empty directory: 0 on success, -1 otherwise, also when it still holds entries (which
// are then left as they are).
LVRUTL_API ZURLibStatus ZURDeleteDirectory(const ZURUnicodeString& path);

// Opens path with an fopen mode ("wt"; the 't' of text mode is accepted and means nothing here).
// Returns 0 and a handle of 1 or more on success, -1 and a handle of 0 on failure. A file stays
// open, and its handle valid, until the process ends.
LVRUTL_API std::int32_t ZURFOpen(const ZURUnicodeString& path, const char* mode,
                                 unsigned int* handle);

// Opens path for writing as this process's own file, as a log in a shared directory under a name
// that others can predict must be: a symbolic link at path is never followed, and what is there
// already is used only when it is a regular file owned by the process's effective user and
// without another name (hard link); only then is it emptied. A new file gets mode 0600. Returns 0
// and a handle as ZURFOpen does, or -1 and a handle of 0 for anything else, at once also for a
// FIFO that nobody reads.
LVRUTL_API std::int32_t ZURFOpenOwnFile(const ZURUnicodeString& path, unsigned int* handle);

// Writes text unchanged to the file of handle, as one unit: the writes of other threads come
// wholly before or after it. *status (when status is not null) becomes 0 on success and -1 for a
// null text, an unknown handle or a failed write.
LVRUTL_API void ZURFPuts(const char* text, unsigned int handle, int* status);

// Flushes the file of handle to the operating system; an unknown handle is ignored.
LVRUTL_API void ZURFFlush(unsigned int handle);
