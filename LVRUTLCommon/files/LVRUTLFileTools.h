// LVRUTLFileTools: file names and paths held as ZURUnicodeString — turning arbitrary text (a value
// with comparison operators in it, say) into a name that every common file system accepts.
// Stateless: every function returns a new string that the caller owns, and may be called from any
// thread.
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
};
