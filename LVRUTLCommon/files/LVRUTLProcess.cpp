#include "LVRUTLCommon/files/LVRUTLProcess.h"

#include "LVRUTLCommon/platform/ZURProcessServices.h"
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

// A 32-bit identifier is exact as a double, and DoubleToStr writes an integral value as its
// plain digits.
ZURUnicodeString LVRUTLProcess::getPidToString() {
    return LVRUTLConversionFunctions::DoubleToStr(static_cast<double>(ZURGetCurrentProcessId()));
}

ZURUnicodeString LVRUTLProcess::getTidToString() {
    return LVRUTLConversionFunctions::DoubleToStr(static_cast<double>(ZURGetCurrentThreadId()));
}
