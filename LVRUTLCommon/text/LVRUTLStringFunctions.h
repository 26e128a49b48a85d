// LVRUTLStringFunctions: white-space handling on the platform string. Stateless and reentrant;
// results are new strings owned by the caller.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRUTLStringFunctions {
public:
    LVRUTLStringFunctions() = default;
    virtual ~LVRUTLStringFunctions();

    // s without leading and trailing white space (space and 0x09-0x0D).
    static ZURUnicodeString trimString(const ZURUnicodeString& s);
    // True when s is empty or holds nothing but blanks, as ZURUnicodeString::Strip counts them
    // (space and 0x09-0x0D).
    static bool IsEmptyOrFilledWithSpaces(const ZURUnicodeString& s);
};
