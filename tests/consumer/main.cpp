// A host built against the installed package: one call through the exported interface.
#include "LVRUTLCommon/LVRUTLCommon.h"

int main() {
    return LVRUTLCStringFunctions::CStringCompareNC("Depth", "DEPTH") == 0 ? 0 : 1;
}
