// Where a failed parse stopped, from the reports the parser made: most name the text that
// remained to be read, which is a tail of the parsed text.
#include "LVRUTLCommon/expression/LVRUTLExprAnalysis.h"

#include "LVRUTLCommon/expression/internal/ExprCharClass.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

using Report = LVRUTLReportCapture::Report;

// The reasons whose subject is a name or a pattern, never the rest of the text.
bool NamesSomething(LVRUTLMessage::LVRMESSAGE_REASON reason) {
    switch (reason) {
        case LVRUTLMessage::LVRMESSAGE_REASON_UNKNOWN_VARIABLE:
        case LVRUTLMessage::LVRMESSAGE_REASON_UNKNOWN_FUNCTION:
        case LVRUTLMessage::LVRMESSAGE_REASON_ARGUMENT_COUNT:
            return true;
        default:
            return false;
    }
}

// Where subject begins in text when it is text's tail; kNoOffset otherwise.
std::size_t TailStart(const char* text, std::size_t length, const std::string& subject) {
    if (subject.size() > length)
        return LVRUTLExprAnalysis::kNoOffset;
    const std::size_t start = length - subject.size();
    if (std::memcmp(text + start, subject.data(), subject.size()) != 0)
        return LVRUTLExprAnalysis::kNoOffset;
    return start;
}

}  // namespace

std::size_t LVRUTLExprAnalysis::ReportOffset(const char* text, const Report& report) {
    if (text == nullptr || NamesSomething(report.reason))
        return kNoOffset;
    const std::size_t length = std::strlen(text);
    std::size_t offset = TailStart(text, length, report.subject());
    if (offset == kNoOffset)
        return kNoOffset;
    // The warning names the text after the operator.
    if (report.reason == LVRUTLMessage::LVRMESSAGE_REASON_CARET_IS_XOR)
        return offset == 0 ? kNoOffset : offset - 1;
    while (offset < length && lvrutl::internal::ExprIsBlank(text[offset]))
        ++offset;
    return offset;
}

std::size_t LVRUTLExprAnalysis::ParseStopOffset(const char* text, const char* cursor,
                                                const std::vector<Report>& reports) {
    assert(text != nullptr && cursor >= text && "the cursor is a position in the parsed text");
    std::size_t stop = static_cast<std::size_t>(cursor - text);
    for (const Report& report : reports) {
        const std::size_t offset = ReportOffset(text, report);
        if (offset != kNoOffset)
            stop = std::max(stop, offset);
    }
    return stop;
}
