/*
 * Collects the reports that the message handler passes to its listener and hands them to tests as
 * lists. The constructor registers Record with the object itself as context, and Record appends
 * one Report for each call, so the lists keep the order of arrival. The destructor clears the
 * listener, after which the handler no longer holds the object's address.
 */
#include "support/ScopedReports.h"

#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <gtest/gtest.h>

namespace lvrutltest {
namespace {

std::string Bytes(const ZURUnicodeString& s) {
    // Built with the length, so that a NUL inside the text does not cut it short.
    return std::string(s.ConvertToChar(), static_cast<std::size_t>(s.GetLengthInByte()));
}

void Record(void* context, LVRUTLMessage::LVRMESSAGE_SEVERITY severity, const ZURUnicodeString& t1,
            const ZURUnicodeString& t2, const ZURUnicodeString& t3, const ZURUnicodeString& t4,
            const ZURUnicodeString& t5, const ZURUnicodeString& t6) {
    const bool othersEmpty = t1 == "" && t2 == "" && t4 == "" && t5 == "" && t6 == "";
    std::string subject = Bytes(t3);
    if (subject.size() > ScopedReports::kKeptSubject)
        subject.resize(ScopedReports::kKeptSubject);
    // The reason is not among the arguments, so it is fetched during the call and stored with its
    // report.
    static_cast<ScopedReports*>(context)->reports.push_back(
        {severity, subject, othersEmpty, LVRUTLMessage::ReportReason()});
}

}  // namespace

ScopedReports::ScopedReports() {
    LVRUTLMessage::SetListener(&Record, this);
}

ScopedReports::~ScopedReports() {
    LVRUTLMessage::SetListener(nullptr, nullptr);
}

std::vector<std::string> ScopedReports::Subjects() const {
    std::vector<std::string> subjects;
    for (const Report& report : reports) {
        EXPECT_TRUE(report.othersEmpty) << "report on " << report.subject;
        subjects.push_back(report.subject);
    }
    return subjects;
}

std::vector<std::string> ScopedReports::ErrorSubjects() const {
    // A wrong severity is noted without stopping, and Subjects then adds its own check of the
    // other texts.
    for (const Report& report : reports)
        EXPECT_EQ(report.severity, LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR)
            << "report on " << report.subject;
    return Subjects();
}

std::vector<LVRUTLMessage::LVRMESSAGE_SEVERITY> ScopedReports::Severities() const {
    std::vector<LVRUTLMessage::LVRMESSAGE_SEVERITY> severities;
    for (const Report& report : reports)
        severities.push_back(report.severity);
    return severities;
}

std::vector<LVRUTLMessage::LVRMESSAGE_REASON> ScopedReports::Reasons() const {
    std::vector<LVRUTLMessage::LVRMESSAGE_REASON> reasons;
    for (const Report& report : reports)
        reasons.push_back(report.reason);
    return reasons;
}

}  // namespace lvrutltest
