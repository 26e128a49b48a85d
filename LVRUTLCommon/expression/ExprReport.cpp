#include "LVRUTLCommon/expression/internal/ExprReport.h"

#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <cerrno>

namespace lvrutl::internal {

void ExprReport(LVRUTLMessage::LVRMESSAGE_SEVERITY severity, const ZURUnicodeString& subject) {
    const ZURUnicodeString none;
    LVRUTLMessage::LVRMessageHandler(severity, none, none, subject, none, none, none);
}

void ExprReportError(const char* subject) {
    ExprReport(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR, ZURUnicodeString(subject));
}

bool ExprErrnoReported(const char* name) {
    if (errno == 0)
        return false;
    ExprReportError(name);
    return true;
}

}  // namespace lvrutl::internal
