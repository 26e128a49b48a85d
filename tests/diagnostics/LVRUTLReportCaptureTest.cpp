/*
 * Checks which of the messages raised through LVRUTLMessage a capture keeps, and how kept reports
 * become one line of text. Most tests open a capture, raise reports directly or through a failing
 * evaluation, and read them back in the order raised. Captures register by scope and thread, so
 * where each one is declared decides what it holds. The last test builds its reports by hand and
 * needs no capture.
 */
#include "LVRUTLCommon/diagnostics/LVRUTLReportCapture.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using Severity = LVRUTLMessage::LVRMESSAGE_SEVERITY;
using Reason = LVRUTLMessage::LVRMESSAGE_REASON;

// Fills only the third of the six texts, the one that Report::subject() returns, and passes no
// reason.
void ReportSubject(const char* subject) {
    const ZURUnicodeString none;
    LVRUTLMessage::LVRMessageHandler(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR, none, none,
                                     ZURUnicodeString(subject), none, none, none);
}

// Copies the strings, so the result can outlive the capture.
std::vector<std::string> Subjects(const LVRUTLReportCapture& capture) {
    std::vector<std::string> subjects;
    for (const LVRUTLReportCapture::Report& report : capture.reports())
        subjects.push_back(report.subject());
    return subjects;
}

TEST(LVRUTLReportCapture, KeepsSeverityReasonAndEveryText) {
    LVRUTLReportCapture capture;
    // The severity is a bare number cast to the enum, expected back as 7: it must be stored as
    // given. No reason is passed, so NONE is expected.
    LVRUTLMessage::LVRMessageHandler(static_cast<Severity>(7), "a", "b", "c", "d", "e", "f");
    LVRUTLExprValue* chain = nullptr;
    double value = 0.0;
    // 1 / 0 makes the library itself report, with a reason. The tree holds only literals, so null
    // hooks and context are enough to evaluate it.
    LVRUTL_EXPR* tree = LVRUTLExpression::ExprBinary(
        LVRUTL_OP_DIV, LVRUTLExpression::ExprNumber(1.0), LVRUTLExpression::ExprNumber(0.0));
    EXPECT_FALSE(LVRUTLExpression::ExprEvalReal(nullptr, nullptr, tree, &value, &chain));
    LVRUTLExpression::ExprCleanup(&chain);
    LVRUTLExpression::ExprDestroy(nullptr, nullptr, tree);

    // An assertion that ends the test, because entries 0 and 1 are read next.
    ASSERT_EQ(capture.reports().size(), 2u);
    const LVRUTLReportCapture::Report& host = capture.reports()[0];
    EXPECT_EQ(host.severity, 7);
    EXPECT_EQ(host.reason, LVRUTLMessage::LVRMESSAGE_REASON_NONE);
    const std::vector<std::string> texts(std::begin(host.texts), std::end(host.texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(host.subject(), "c");
    const LVRUTLReportCapture::Report& library = capture.reports()[1];
    EXPECT_EQ(library.severity, LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR);
    EXPECT_EQ(library.reason, LVRUTLMessage::LVRMESSAGE_REASON_DIVISION_BY_ZERO);

    capture.Clear();
    EXPECT_TRUE(capture.empty());
}

TEST(LVRUTLReportCapture, TheInnermostCaptureOfTheThreadKeepsTheReports) {
    LVRUTLReportCapture outer;
    ReportSubject("first");
    {
        // Takes over from outer until its scope ends; "nested" must not show up in outer
        // afterwards.
        LVRUTLReportCapture inner;
        ReportSubject("nested");
        EXPECT_EQ(Subjects(inner), std::vector<std::string>{"nested"});
    }
    ReportSubject("after");
    EXPECT_EQ(Subjects(outer), (std::vector<std::string>{"first", "after"}));
}

TEST(LVRUTLReportCapture, ReportsOfOtherThreadsAreNotKept) {
    LVRUTLReportCapture mine;
    std::vector<std::string> theirs;
    std::thread other([&theirs] {
        // Raised before this thread has a capture: neither own nor mine, which is open on the
        // starting thread, may keep it.
        ReportSubject("unheard");
        LVRUTLReportCapture own;
        ReportSubject("other thread");
        theirs = Subjects(own);
    });
    // Joining first makes it safe to read theirs, which the other thread writes.
    other.join();
    ReportSubject("this thread");
    EXPECT_EQ(Subjects(mine), std::vector<std::string>{"this thread"});
    EXPECT_EQ(theirs, std::vector<std::string>{"other thread"});
}

// The listener is the process's; a capture only looks on.
TEST(LVRUTLReportCapture, TheListenerStillHearsEveryReport) {
    struct Heard {
        int reports = 0;
        Reason reason = LVRUTLMessage::LVRMESSAGE_REASON_NONE;
    } heard;
    LVRUTLMessage::SetListener(
        [](void* context, Severity, const ZURUnicodeString&, const ZURUnicodeString&,
           const ZURUnicodeString&, const ZURUnicodeString&, const ZURUnicodeString&,
           const ZURUnicodeString&) {
            auto* h = static_cast<Heard*>(context);
            ++h->reports;
            // The callback has no reason parameter, so the reason is asked for while the report is
            // being delivered.
            h->reason = LVRUTLMessage::ReportReason();
        },
        &heard);
    {
        LVRUTLReportCapture capture;
        const ZURUnicodeString none;
        LVRUTLMessage::LVRMessageHandler(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR,
                                         LVRUTLMessage::LVRMESSAGE_REASON_SYNTAX, none, none,
                                         ZURUnicodeString("x"), none, none, none);
        EXPECT_EQ(capture.reports().size(), 1u);
    }
    // The listener holds the address of a local, so it must be removed before this function
    // returns.
    LVRUTLMessage::SetListener(nullptr, nullptr);
    EXPECT_EQ(heard.reports, 1);
    EXPECT_EQ(heard.reason, LVRUTLMessage::LVRMESSAGE_REASON_SYNTAX);
}

TEST(LVRUTLReportCapture, CutsTextsLongerThanAsked) {
    // At most 4 characters a text: "abcdef" and "abcde" become "abcd", while "abcd" and shorter
    // texts stay whole.
    LVRUTLReportCapture capture(4);
    LVRUTLMessage::LVRMessageHandler(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR, "abcdef", "", "ab",
                                     "abcd", "abcde", "");
    ASSERT_EQ(capture.reports().size(), 1u);
    const LVRUTLReportCapture::Report& report = capture.reports()[0];
    const std::vector<std::string> texts(std::begin(report.texts), std::end(report.texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"abcd", "", "ab", "abcd", "abcd", ""}));
}

// A line for a user: reason and subject, a subject alone, each cause once, and nothing for
// reports that tell nothing.
TEST(LVRUTLReportCapture, DescribesEachCauseOnce) {
    using Report = LVRUTLReportCapture::Report;
    const Severity error = LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR;
    const Reason none = LVRUTLMessage::LVRMESSAGE_REASON_NONE;
    const Reason zero = LVRUTLMessage::LVRMESSAGE_REASON_DIVISION_BY_ZERO;
    const std::string byZero = LVRUTLMessage::ReasonText(zero);
    const Report quotient{error, zero, {"", "", "a / b", "", "", ""}};
    const Report bare{error, zero, {}};
    const Report subjectOnly{error, none, {"", "", "sqrt(-1)", "", "", ""}};
    const Report empty{error, none, {}};
    EXPECT_EQ(LVRUTLReportCapture::Describe({}), "");
    EXPECT_EQ(LVRUTLReportCapture::Describe({empty}), "");
    // The second quotient adds nothing; the others keep their order, joined by "; ".
    EXPECT_EQ(LVRUTLReportCapture::Describe({quotient, subjectOnly, quotient}),
              byZero + " (a / b); sqrt(-1)");
    // Without a subject there are no parentheses, and the empty report leaves no stray separator.
    EXPECT_EQ(LVRUTLReportCapture::Describe({bare, empty, bare}), byZero);
}

}  // namespace
