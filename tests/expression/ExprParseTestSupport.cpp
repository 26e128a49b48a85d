#include "ExprParseTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstring>

namespace parsetest {
namespace {

using LVR = LVRUTLExpression;

std::string Bytes(const ZURUnicodeString& s) {
    return std::string(s.ConvertToChar(), static_cast<std::size_t>(s.GetLengthInByte()));
}

void Record(void* context, LVRUTLMessage::LVRMESSAGE_SEVERITY severity, const ZURUnicodeString& t1,
            const ZURUnicodeString& t2, const ZURUnicodeString& t3, const ZURUnicodeString& t4,
            const ZURUnicodeString& t5, const ZURUnicodeString& t6) {
    const bool othersEmpty = t1 == "" && t2 == "" && t4 == "" && t5 == "" && t6 == "";
    std::string subject = Bytes(t3);
    if (subject.size() > ScopedReports::kKeptSubject)
        subject.resize(ScopedReports::kKeptSubject);
    static_cast<ScopedReports*>(context)->reports.push_back({severity, subject, othersEmpty});
}

void* RunWork(void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    return nullptr;
}

}  // namespace

ExactText::ExactText(const std::string& text) : bytes_(new char[text.size() + 1]) {
    std::memcpy(bytes_.get(), text.c_str(), text.size() + 1);
}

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

std::vector<LVRUTLMessage::LVRMESSAGE_SEVERITY> ScopedReports::Severities() const {
    std::vector<LVRUTLMessage::LVRMESSAGE_SEVERITY> severities;
    for (const Report& report : reports)
        severities.push_back(report.severity);
    return severities;
}

Validated Validate(ExprTestHost& host, const std::string& text, bool build) {
    const ExactText exact(text);
    const char* cursor = exact.get();
    LVRUTL_EXPR* tree = nullptr;
    const bool ok = LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, build ? &tree : nullptr);
    const Validated validated{ok, tree != nullptr, DumpOf(tree), cursor};
    LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
    return validated;
}

Parsed ParseWith(ParseFunction parse, ExprTestHost& host, const std::string& text, bool build) {
    const ExactText exact(text);
    const char* cursor = exact.get();
    LVRUTL_EXPR* tree = nullptr;
    const LVRUTL_PARSE_STATUS status =
        parse(host.hooks(), host.ctx(), &cursor, build ? &tree : nullptr);
    const Parsed parsed{status, DumpOf(tree), cursor};
    LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
    return parsed;
}

std::string DumpOf(LVRUTL_EXPR* node) {
    return Bytes(LVR::ExprDump(node));
}

std::string Real(const std::string& digits) {
    return std::string(digits.size() < 16 ? 16 - digits.size() : 0, ' ') + digits;
}

std::string Repeat(const std::string& text, int count) {
    std::string repeated;
    repeated.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

void RunOnStack(std::size_t stackBytes, const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    pthread_t thread;
    const int created =
        pthread_create(&thread, &attributes, &RunWork, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(created, 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

}  // namespace parsetest
