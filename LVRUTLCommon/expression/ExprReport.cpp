#include "LVRUTLCommon/expression/internal/ExprReport.h"

#include "LVRUTLCommon/expression/internal/ExprLimits.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"
#include "LVRUTLCommon/platform/internal/ThreadSlot.h"

#include <cerrno>

namespace lvrutl::internal {
namespace {

static_assert(kExprMaxTreeDepth == 200 && kExprMaxNesting == 200,
              "LVRUTLMessage::ReasonText of TOO_DEEP names the limit of 200 levels");

// EDOM and ERANGE are all the mathematics routines set; anything else came from the system.
ExprReason ReasonOfErrno(int error) {
    if (error == EDOM)
        return LVRUTLMessage::LVRMESSAGE_REASON_MATH_DOMAIN;
    if (error == ERANGE)
        return LVRUTLMessage::LVRMESSAGE_REASON_MATH_RANGE;
    return LVRUTLMessage::LVRMESSAGE_REASON_SYSTEM_FAILURE;
}

// The calling thread's holds: how many are open, and how many reports they held back.
struct HeldReports {
    int holds;
    unsigned long long held;
};

}  // namespace

ExprReportHold::ExprReportHold() : heldBefore_(ThreadSlot<HeldReports>().held) {
    ++ThreadSlot<HeldReports>().holds;
}

ExprReportHold::~ExprReportHold() {
    --ThreadSlot<HeldReports>().holds;
}

bool ExprReportHold::Held() const {
    return ThreadSlot<HeldReports>().held != heldBefore_;
}

void ExprReport(LVRUTLMessage::LVRMESSAGE_SEVERITY severity, ExprReason reason,
                const ZURUnicodeString& subject) {
    HeldReports& reports = ThreadSlot<HeldReports>();
    if (reports.holds > 0) {
        ++reports.held;
        return;
    }
    const ZURUnicodeString none;
    LVRUTLMessage::LVRMessageHandler(severity, reason, none, none, subject, none, none, none);
}

void ExprReportError(ExprReason reason, const char* subject) {
    ExprReport(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR, reason, ZURUnicodeString(subject));
}

void ExprReport(LVRUTLMessage::LVRMESSAGE_SEVERITY severity, const ZURUnicodeString& subject) {
    const ExprReason reason = severity == LVRUTLMessage::LVRMESSAGE_SEVERITY_MALFORMED_LITERAL
                                  ? LVRUTLMessage::LVRMESSAGE_REASON_MALFORMED_LITERAL
                                  : LVRUTLMessage::LVRMESSAGE_REASON_SYNTAX;
    ExprReport(severity, reason, subject);
}

void ExprReportError(const char* subject) {
    ExprReportError(LVRUTLMessage::LVRMESSAGE_REASON_SYNTAX, subject);
}

bool ExprRefuseTooLong(const char* name) {
    ExprReportError(LVRUTLMessage::LVRMESSAGE_REASON_TEXT_TOO_LONG, name);
    return false;
}

bool ExprErrnoReported(const char* name) {
    const int error = errno;
    if (error == 0)
        return false;
    ExprReportError(ReasonOfErrno(error), name);
    return true;
}

}  // namespace lvrutl::internal
