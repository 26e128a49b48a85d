/*
 * Each thread's live captures form a chain: a thread slot points at the innermost one, and every
 * capture remembers the one outside it. Construction pushes onto that chain and destruction pops,
 * which is why captures must end in reverse order. A report is copied into the innermost capture
 * alone, and Describe later folds such copies into one line.
 */
#include "LVRUTLCommon/diagnostics/LVRUTLReportCapture.h"

#include "LVRUTLCommon/platform/ZURUnicodeString.h"
#include "LVRUTLCommon/platform/internal/ThreadSlot.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace {

struct InnermostSlot {
    LVRUTLReportCapture* capture;
};

LVRUTLReportCapture*& Innermost() {
    return lvrutl::internal::ThreadSlot<InnermostSlot>().capture;
}

// With keptBytes 4, "division" is kept as "divi"; kKeepWholeTexts is the largest size_t, so the
// text's own length wins.
std::string Kept(const ZURUnicodeString& text, std::size_t keptBytes) {
    const auto length = static_cast<std::size_t>(text.GetLengthInByte());
    return std::string(text.ConvertToChar(), std::min(length, keptBytes));
}

}  // namespace

LVRUTLReportCapture::LVRUTLReportCapture(std::size_t keptBytes)
    : keptBytes_(keptBytes), outer_(Innermost()) {
    // The initialiser list has already saved the previous capture in outer_.
    Innermost() = this;
}

LVRUTLReportCapture::~LVRUTLReportCapture() {
    assert(Innermost() == this && "captures end on their own thread, innermost first");
    Innermost() = outer_;
}

void LVRUTLReportCapture::KeepOnThisThread(LVRUTLMessage::LVRMESSAGE_SEVERITY severity,
                                           LVRUTLMessage::LVRMESSAGE_REASON reason,
                                           const ZURUnicodeString* const* texts) noexcept {
    LVRUTLReportCapture* capture = Innermost();
    if (capture == nullptr)
        return;
    // The handler reports failure by nothing at all; a report without memory is dropped.
    try {
        // Filled completely before it is appended, so running out of memory midway leaves reports_
        // as it was.
        Report report{severity, reason, {}};
        for (std::size_t i = 0; i < std::size(report.texts); ++i)
            report.texts[i] = Kept(*texts[i], capture->keptBytes_);
        capture->reports_.push_back(std::move(report));
    } catch (...) {
    }
}

std::string LVRUTLReportCapture::Describe(const std::vector<Report>& reports) {
    std::string line;
    for (const Report& report : reports) {
        std::string cause = report.subject();
        if (report.reason != LVRUTLMessage::LVRMESSAGE_REASON_NONE) {
            const std::string reason = LVRUTLMessage::ReasonText(report.reason);
            cause = cause.empty() ? reason : reason + " (" + cause + ")";
        }
        // A substring test: "division by zero" after "division by zero (x)" adds nothing.
        if (cause.empty() || line.find(cause) != std::string::npos)
            continue;
        line += (line.empty() ? "" : "; ") + cause;
    }
    return line;
}
