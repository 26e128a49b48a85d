// The file-system and environment services the library calls on: environment lookup, the
// temporary directory, path joining and splitting, directory and file creation and deletion, and
// a handle-based text file for the log. Paths are ZURUnicodeString; a negative status means
// failure. Every function may be called from any thread; a handle is used by one thread at a time
// unless the caller serialises its writes.
#pragma once

#include <cstdint>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

using ZURLibStatus = std::int32_t;

// The value of the environment variable name, read fresh at each call; null when it is unset.
// The text belongs to the environment and stays valid until the environment is changed.
LVRUTL_API char* ZURGetEnv(const char* name);

// On success (0) *out is a new string naming the temporary directory (TMPDIR, else /tmp), which
// the caller deletes; -1 and a null *out when there is none.
LVRUTL_API std::int32_t ZURGetTempDirectory(ZURUnicodeString** out);

// Joins dir and name with '/' into dir (no separator is doubled; an empty dir gives name).
// Returns 0.
LVRUTL_API std::int32_t ZURMakePath(ZURUnicodeString* dir, ZURUnicodeString* name);

// Splits path at its last '/' into the directory part (empty for a bare name; "/" for a name in
// the root) and the last component. Either output may be null. Returns 0.
LVRUTL_API std::int32_t ZURSplitPathEx(const ZURUnicodeString* path, ZURUnicodeString* dir,
                                       ZURUnicodeString* name);

// 0 when the directory was created; -1 otherwise, also when it already exists.
LVRUTL_API std::int32_t _ZURCreateDirectory(const ZURUnicodeString& path);

// Deletes a file: 0 on success, -1 otherwise.
LVRUTL_API std::int32_t _ZURDeleteFile(const ZURUnicodeString& path);

// Deletes an empty directory: 0 on success, -1 otherwise (also when it still holds files).
LVRUTL_API ZURLibStatus ZURDeleteDirectory(const ZURUnicodeString& path);

// Opens path with a standard fopen mode ("wt"). Returns 0 and a non-zero *handle on success, -1
// and a *handle of 0 on failure. Open handles live until the process ends.
LVRUTL_API std::int32_t ZURFOpen(const ZURUnicodeString& path, const char* mode,
                                 unsigned int* handle);

// Writes text unchanged to the file of handle as one unit; *status becomes 0 on success and -1
// for an unknown handle or a failed write.
LVRUTL_API void ZURFPuts(const char* text, unsigned int handle, int* status);

// Flushes the file of handle; an unknown handle is ignored.
LVRUTL_API void ZURFFlush(unsigned int handle);
