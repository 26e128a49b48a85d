// LVRUTLProcess: the current process and thread identifiers as decimal text, for log lines and
// unique names. Stateless; any thread may call it, and the strings returned belong to the caller.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRUTLProcess {
public:
    LVRUTLProcess() = default;
    LVRUTLProcess& operator=(const LVRUTLProcess&) { return *this; }
    LVRUTLProcess& operator=(LVRUTLProcess&&) noexcept { return *this; }

    // The process identifier's decimal digits (4711 gives "4711"), the same at every call.
    static ZURUnicodeString getPidToString();
    // The calling thread's kernel identifier, in the same form; it differs between threads.
    static ZURUnicodeString getTidToString();
};
