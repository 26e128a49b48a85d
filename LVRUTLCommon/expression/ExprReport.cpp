/*
 * Passes reports on to the message handler or, while the calling thread has a hold open, only
 * counts them, so that a caller can try a computation silently and then ask whether it reported
 * anything.
 */
#include "LVRUTLCommon/expression/internal/ExprReport.h"

#include "LVRUTLCommon/platform/ZURUnicodeString.h"
#include "LVRUTLCommon/platform/internal/ThreadSlot.h"

#include <cerrno>

namespace lvrutl::internal {
namespace {

// The calling thread's holds: how many are open, and how many reports they held back.
struct HeldReports {
    int holds;
    // Never reset, so each hold compares it with the count at its own start.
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
    // Holds nest: if the outer starts at 5 and a report under an inner one makes it 6, both answer
    // true.
    return ThreadSlot<HeldReports>().held != heldBefore_;
}

void ExprReport(LVRUTLMessage::LVRMESSAGE_SEVERITY severity, const ZURUnicodeString& subject) {
    HeldReports& reports = ThreadSlot<HeldReports>();
    if (reports.holds > 0) {
        ++reports.held;
        // The held report is dropped, not queued; only the count remains.
        return;
    }
    const ZURUnicodeString none;
    LVRUTLMessage::LVRMessageHandler(severity, none, none, subject, none, none, none);
}

void ExprReportError(const char* subject) {
    ExprReport(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR, ZURUnicodeString(subject));
}

bool ExprErrnoReported(const char* name) {
    // Nothing here clears errno, so the caller must do so before the computation, or an older
    // failure is reported under this name.
    if (errno == 0)
        return false;
    ExprReportError(name);
    return true;
}

}  // namespace lvrutl::internal
