// A host built against the installed package: one call through the exported interface.
#include "LVRUTLCommon/LVRUTLCommon.h"

#include <cmath>

int main() {
    char base64[4];
    if (LVRUTLBase64_Encode().Encode("Man", 3, base64) != 4) {
        return 1;
    }
    // The geometry runs on Eigen inside the library; the host needs none of it.
    const LVRUTLGenericTransformation frame(ZURMathPoint(10, 20, 0), 90, 0, 0, nullptr);
    ZURMathPoint world;
    frame.transformPointLocalToWorld(ZURMathPoint(11, 20, 0), world);
    if (std::fabs(world.x - 10) > 1e-12 || std::fabs(world.y - 21) > 1e-12) {
        return 1;
    }
    JSON::JOStream parameters;  // the JSON streams and the logger's text helpers
    parameters.Add("logIndent", LVRUTLLogger::NumToString(0.5));
    if (parameters.ToString() != "{\"logIndent\":\"0.5\"}")
        return 1;
    CSI::Parameters settings;  // the adapters: a value through the parameters, a buffer as Base64
    LVRUTLParametersAdapter::WriteInt(settings, "depth", 3);
    int depth = 0;
    if (LVRUTLParametersAdapter::ReadInt(settings, "depth", depth) != 0 || depth != 3)
        return 1;
    JSON::JOStream saved;
    LVRUTLJsonAdapter::WriteBuffer(saved, "blob", "Man", 3);
    if (saved.ToString() != "{\"blob\":\"TWFu\"}")
        return 1;
    return LVRUTLCStringFunctions::CStringCompareNC("Depth", "DEPTH") == 0 ? 0 : 1;
}
