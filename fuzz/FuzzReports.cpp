/*
 * Hands the library's message class a stateless listener that ends the process, through Require,
 * at the first report whose severity or texts break the expected shape.
 */
#include "FuzzReports.h"

#include "FuzzInput.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

namespace lvrfuzz {
namespace {

bool IsEmpty(const ZURUnicodeString& text) {
    return text.GetLengthInByte() == 0;
}

void Check(void*, LVRUTLMessage::LVRMESSAGE_SEVERITY severity, const ZURUnicodeString& t1,
           const ZURUnicodeString& t2, const ZURUnicodeString&, const ZURUnicodeString& t4,
           const ZURUnicodeString& t5, const ZURUnicodeString& t6) {
    Require(severity == LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR ||
                severity == LVRUTLMessage::LVRMESSAGE_SEVERITY_MALFORMED_LITERAL,
            "a report has severity 1 or 2");
    // The third text is the subject and goes unchecked, so a report with an empty subject passes
    // too.
    Require(IsEmpty(t1) && IsEmpty(t2) && IsEmpty(t4) && IsEmpty(t5) && IsEmpty(t6),
            "a report carries nothing but its subject");
}

}  // namespace

void CheckEveryReport() {
    // Check ignores its context pointer and keeps no state between reports, so null serves here.
    LVRUTLMessage::SetListener(&Check, nullptr);
}

}  // namespace lvrfuzz
