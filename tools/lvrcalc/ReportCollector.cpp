/*
 * Gathers the reports raised through LVRUTLMessage while a collector exists: the constructor
 * installs a listener with the collector as its context, the listener appends severity and subject
 * to reports_, and the destructor takes the listener out again.
 */
#include "ReportCollector.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"

namespace lvrcalc {

struct ReportCollectorListener {
    // Reports of the expression language carry their subject in the third text alone.
    static void Receive(void* context, LVRUTLMessage::LVRMESSAGE_SEVERITY severity,
                        const ZURUnicodeString&, const ZURUnicodeString&,
                        const ZURUnicodeString& subject, const ZURUnicodeString&,
                        const ZURUnicodeString&, const ZURUnicodeString&) {
        static_cast<ReportCollector*>(context)->reports_.push_back(
            {severity, subject.ConvertToChar()});
    }
};

ReportCollector::ReportCollector() {
    // Receive casts this pointer back, so the object has to stay at the address where it was
    // built.
    LVRUTLMessage::SetListener(&ReportCollectorListener::Receive, this);
}

ReportCollector::~ReportCollector() {
    LVRUTLMessage::SetListener(nullptr, nullptr);
}

}  // namespace lvrcalc
