// LVRUTLFileTools: file names and paths held as ZURUnicodeString — turning arbitrary text (a value
// with comparison operators in it, say) into a name that every common file system accepts,
// splitting a path into name and extension, and making unique names for temporary files and
// directories in the platform's temporary directory. Every function returns a new string that the
// caller owns, and may be called from any thread: the only shared state, the counter that the
// temporary names carry, is incremented atomically.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRUTLFileTools {
public:
    LVRUTLFileTools() = default;
    LVRUTLFileTools& operator=(const LVRUTLFileTools&) { return *this; }
    LVRUTLFileTools& operator=(LVRUTLFileTools&&) noexcept { return *this; }

    // name with the characters that file systems reject replaced: \ / : * ? " | by "_", and the
    // comparison operators >= <= > < = by "_ge_", "_le_", "_gt_", "_lt_", "_eq_" (the two-letter
    // ones first, so ">=" is one "_ge_"). Everything else stays, whatever its script; the result is
    // a file name, never a path, since no separator survives.
    static ZURUnicodeString ConvertToSafeFileName(const ZURUnicodeString& name);

    // A path in the platform's temporary directory whose file name is prefix (used as it is, not
    // made safe) followed by a 36-letter tag of capitals A to P: the tick counter, the process id,
    // the thread id and a process-wide 16-bit counter, each least significant byte first, each byte
    // as two letters, high nibble first. Empty when there is no temporary directory, and when the
    // prefix holds a '/' or a NUL byte: the name would then lead out of the temporary directory
    // ("../../etc/evil") or not be the one the system sees. Nothing is created: the name is
    // predictable to anyone who can watch the directory, so the file must be created exclusively
    // (open with O_CREAT | O_EXCL, never plain fopen "w"), and a failure to do so taken as the
    // name being in use.
    static ZURUnicodeString GetPathOfTempFileName(const ZURUnicodeString& prefix);

    // The path of a new directory, named like GetPathOfTempFileName(prefix) and created with
    // owner-only access (0700). A name that is taken is never reused: creation fails on anything
    // that already exists there, and a fresh name is tried. Empty when no directory could be
    // created in 100 attempts (no temporary directory, or one that cannot be written).
    static ZURUnicodeString CreateTemporaryDirectory(const ZURUnicodeString& prefix);

    // The three functions below agree on the extension dot of the last component of path: its last
    // dot, unless every character before that dot is a dot too. So "a.tar.gz" has the extension
    // "gz", "notes." the empty extension after its dot, and a name that begins with a dot and has
    // no other (".profile", "..") has no extension at all, while ".config.json" has "json".

    // The last component of path without its extension dot and extension ("report" for
    // "out/report.csv"); the whole component when it has no extension; empty for an empty path or
    // a path that ends in a separator.
    static ZURUnicodeString GetBaseNameNoExt(const ZURUnicodeString& path);
    // The extension of the last component of path, without the dot; empty when there is none.
    static ZURUnicodeString GetExtName(const ZURUnicodeString& path);
    // path without the extension dot and extension of its last component: the directory part (as
    // the platform's split gives it, without trailing separators) joined with GetBaseNameNoExt.
    static ZURUnicodeString GetPathNoExt(const ZURUnicodeString& path);
};
