// A host built against the installed package: one call through the exported interface.
#include "LVRUTLCommon/LVRUTLCommon.h"

int main() {
    LVRUTLInMemoryOutputStream memory;
    if (LVRUTLBinaryOutputStream(&memory).writeNullTerminatedString("ab") != 3) {
        return 1;
    }
    return LVRUTLCStringFunctions::CStringCompareNC("Depth", "DEPTH") == 0 ? 0 : 1;
}
