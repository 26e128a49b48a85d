// A host built against the installed package: one call of every subsystem through the exported
// interface, with nothing but the package's own headers and library.
#include "LVRUTLCommon/LVRUTLCommon.h"

#include <cmath>

int main() {
    // Text helpers.
    if (LVRUTLCStringFunctions::CStringCompareNC("Depth", "DEPTH") != 0)
        return 1;
    // Base64.
    char base64[4];
    if (LVRUTLBase64_Encode().Encode("Man", 3, base64) != 4)
        return 1;
    // The geometry runs on Eigen inside the library; the host needs none of it.
    const LVRUTLGenericTransformation frame(ZURMathPoint(10, 20, 0), 90, 0, 0, nullptr);
    ZURMathPoint world;
    frame.transformPointLocalToWorld(ZURMathPoint(11, 20, 0), world);
    if (std::fabs(world.x - 10) > 1e-12 || std::fabs(world.y - 21) > 1e-12)
        return 1;
    // File tools.
    if (LVRUTLFileTools::GetExtName("out/report.csv") != "csv")
        return 1;
    // The JSON streams (nlohmann/json stays inside the library) and the logger's text helpers.
    JSON::JOStream parameters;
    parameters.Add("logIndent", LVRUTLLogger::NumToString(0.5));
    if (parameters.ToString() != "{\"logIndent\":\"0.5\"}")
        return 1;
    // The adapters: a value through the parameters, a buffer as Base64 inside JSON.
    CSI::Parameters settings;
    LVRUTLParametersAdapter::WriteInt(settings, "depth", 3);
    int depth = 0;
    if (LVRUTLParametersAdapter::ReadInt(settings, "depth", depth) != 0 || depth != 3)
        return 1;
    JSON::JOStream saved;
    LVRUTLJsonAdapter::WriteBuffer(saved, "blob", "Man", 3);
    if (saved.ToString() != "{\"blob\":\"TWFu\"}")
        return 1;
    // Binary writer over an in-memory stream.
    LVRUTLInMemoryOutputStream memory;
    if (LVRUTLBinaryOutputStream(&memory).writeNullTerminatedString("ab") != 3)
        return 1;
    return 0;
}
