// LVRUTLMimeType: the MIME type strings of the product line's data kinds, for hosts that exchange
// typed data. The constants are built when the library is loaded and live until it is unloaded;
// they are never changed, so any thread may read them. Do not read them from the constructor of
// another library's static object, which may run before these are built.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRUTLMimeType {
public:
    LVRUTLMimeType() = default;
    LVRUTLMimeType& operator=(const LVRUTLMimeType&) { return *this; }
    LVRUTLMimeType& operator=(LVRUTLMimeType&&) noexcept { return *this; }

    // Each is "application/x-qm-lavrena." followed by the data kind in lower case.
    static const ZURUnicodeString SURVEY;
    static const ZURUnicodeString DESURVEY;
    static const ZURUnicodeString DTM;
    static const ZURUnicodeString STR;
    static const ZURUnicodeString ZURPOLYBODY;
    static const ZURUnicodeString HXR;
    static const ZURUnicodeString THUMBNAIL;
    static const ZURUnicodeString LOCAL_TRANSFORM;
    static const ZURUnicodeString RBF;
    static const ZURUnicodeString RBFVALUES;
    static const ZURUnicodeString SDM;
};
