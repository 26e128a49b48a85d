// LVRUTLReportCapture: the reports that reach LVRUTLMessage::LVRMessageHandler on one thread,
// kept while a capture lives on that thread, so that a host can tell its user why a parse or an
// evaluation failed without installing a process-wide listener. A capture belongs to the thread
// that made it: reports of other threads never reach it. Captures nest; the innermost one of the
// thread keeps the reports, and the listener set with LVRUTLMessage::SetListener, if any, still
// hears every report as before.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"

#include <cstddef>
#include <string>
#include <vector>

class LVRUTL_API LVRUTLReportCapture {
public:
    // No cut: every text is kept whole.
    static constexpr std::size_t kKeepWholeTexts = static_cast<std::size_t>(-1);

    struct Report {
        LVRUTLMessage::LVRMESSAGE_SEVERITY severity;
        // The reason the report was made with; NONE for a report through the six-text form.
        LVRUTLMessage::LVRMESSAGE_REASON reason;
        // The six texts in order. The library's own reports fill the third alone, the subject:
        // the text that remained to be read, a variable pattern or a function's name.
        std::string texts[6];

        const std::string& subject() const { return texts[2]; }
    };

    // Becomes the calling thread's innermost capture. Texts longer than keptBytes are cut to
    // their first keptBytes bytes; a subject cut so no longer tells where a parse stopped.
    explicit LVRUTLReportCapture(std::size_t keptBytes = kKeepWholeTexts);
    // Gives the thread back the capture that was innermost before this one. Captures end on the
    // thread that made them, innermost first.
    ~LVRUTLReportCapture();
    LVRUTLReportCapture(const LVRUTLReportCapture&) = delete;
    LVRUTLReportCapture& operator=(const LVRUTLReportCapture&) = delete;

    // The reports kept since the capture began or was last cleared, oldest first. A report for
    // which no memory could be found is lost, never thrown.
    const std::vector<Report>& reports() const { return reports_; }
    bool empty() const { return reports_.empty(); }
    void Clear() { reports_.clear(); }

    // What reports say went wrong, in a line for a user: each reason's text ("division by zero")
    // with the subject in parentheses, or the subject alone for a report without a reason, each
    // once, oldest first, joined by "; "; empty when no report tells anything.
    static std::string Describe(const std::vector<Report>& reports);

private:
    // The message handler hands every report to the reporting thread's innermost capture, if
    // any; texts points at the six texts.
    friend class LVRUTLMessage;
    static void KeepOnThisThread(LVRUTLMessage::LVRMESSAGE_SEVERITY severity,
                                 LVRUTLMessage::LVRMESSAGE_REASON reason,
                                 const ZURUnicodeString* const* texts) noexcept;

    std::vector<Report> reports_;
    std::size_t keptBytes_;
    LVRUTLReportCapture* outer_;
};
