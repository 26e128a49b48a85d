// A host built against the installed package: one call through the exported interface.
#include "LVRUTLCommon/LVRUTLCommon.h"

int main() {
    if (LVRUTLFileTools::GetExtName("out/report.csv") != "csv")
        return 1;
    return LVRUTLCStringFunctions::CStringCompareNC("Depth", "DEPTH") == 0 ? 0 : 1;
}
