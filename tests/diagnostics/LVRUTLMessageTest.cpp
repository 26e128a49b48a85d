/*
 * Checks how reports reach the single listener of the process. A test sets a listener with a
 * context, reports through the message handler, and looks at what the listener stored in that
 * context. The first tests cover the texts, the severity and the replacing of listeners; later
 * ones let a listener report again while it runs, switch listeners while other threads report, and
 * read the reason of the current report. The listener is shared state, so the fixture unsets it
 * after every test.
 */
#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using Severity = LVRUTLMessage::LVRMESSAGE_SEVERITY;

// Keeps its own copies of the texts, so they can be compared after the call. The severity is a
// plain integer because tests also report values without a name.
struct Report {
    std::int32_t severity;
    std::array<std::string, 6> texts;
};

// Collects what the listener is given; the test passes it as the listener's context.
struct Recorder {
    std::vector<Report> reports;
};

// The context arrives as an untyped pointer, so this listener may only be set together with a
// Recorder.
void Record(void* context, Severity severity, const ZURUnicodeString& t1,
            const ZURUnicodeString& t2, const ZURUnicodeString& t3, const ZURUnicodeString& t4,
            const ZURUnicodeString& t5, const ZURUnicodeString& t6) {
    static_cast<Recorder*>(context)->reports.push_back(
        Report{severity,
               {t1.ConvertToChar(), t2.ConvertToChar(), t3.ConvertToChar(), t4.ConvertToChar(),
                t5.ConvertToChar(), t6.ConvertToChar()}});
}

// Reports six literals, in the order of the slots, and returns the handler's result.
std::int32_t Report6(Severity severity, const std::array<const char*, 6>& t) {
    return LVRUTLMessage::LVRMessageHandler(severity, t[0], t[1], t[2], t[3], t[4], t[5]);
}

// Every test leaves the process-wide listener as it found it: unset.
class LVRUTLMessageTest : public ::testing::Test {
protected:
    // The contexts are mostly locals of the tests, so a listener left set would be called with a
    // pointer to an object that is gone.
    void TearDown() override { LVRUTLMessage::SetListener(nullptr, nullptr); }
};

TEST_F(LVRUTLMessageTest, BothFormsReturnZeroWithoutListener) {
    ZURListValZURUnicodeString list;
    list.Append("item");
    // Includes negative and extreme values: the result must not depend on the severity.
    const std::int32_t severities[] = {0,
                                       1,
                                       2,
                                       -1,
                                       std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max()};
    for (const std::int32_t value : severities) {
        SCOPED_TRACE(value);
        const auto severity = static_cast<Severity>(value);
        EXPECT_EQ(Report6(severity, {"", "", "", "", "", ""}), 0);
        EXPECT_EQ(Report6(severity, {"a", "b", "c", "d", "e", "f"}), 0);
        // The list form takes null texts and an empty list as well.
        EXPECT_EQ(LVRUTLMessage::LVRMessageHandler(severity, nullptr, nullptr,
                                                   ZURListValZURUnicodeString()),
                  0);
        EXPECT_EQ(LVRUTLMessage::LVRMessageHandler(severity, "a", "b", list), 0);
    }
}

TEST_F(LVRUTLMessageTest, ListenerSeesSeverityAndTextsAsReported) {
    struct Case {
        const char* name;
        std::int32_t severity;
        std::array<const char*, 6> texts;
    };
    const Case cases[] = {
        {"each slot distinct", 1, {"one", "two", "three", "four", "five", "six"}},
        {"library error shape", 1, {"", "", "a + * b", "", "", ""}},
        {"malformed literal", 2, {"", "", "\"abc", "", "", ""}},
        {"bytes above 0x7F", 1, {"", "", "caf\xC3\xA9", "", "", ""}},
        {"severity outside the named ones", -7, {"", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        // Replaces the listener of the previous case, whose recorder no longer exists. Nothing may
        // report between the end of one case and this call.
        LVRUTLMessage::SetListener(Record, &recorder);

        EXPECT_EQ(Report6(static_cast<Severity>(c.severity), c.texts), 0);

        ASSERT_EQ(recorder.reports.size(), 1u);
        EXPECT_EQ(recorder.reports[0].severity, c.severity);
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            // Counted from 1, like the text parameters of the listener.
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(recorder.reports[0].texts[i], c.texts[i]);
        }
    }
}

TEST_F(LVRUTLMessageTest, OnlyTheCurrentListenerAndContextReceive) {
    Recorder first;
    Recorder second;
    LVRUTLMessage::SetListener(Record, &first);
    // Setting a listener replaces the earlier one and its context, although the function is the
    // same; the two do not add up.
    LVRUTLMessage::SetListener(Record, &second);
    Report6(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR, {"", "", "x", "", "", ""});
    EXPECT_TRUE(first.reports.empty());
    EXPECT_EQ(second.reports.size(), 1u);

    // A null listener means none, even with a context given, so the next report leaves the count
    // at 1.
    LVRUTLMessage::SetListener(nullptr, &second);
    EXPECT_EQ(Report6(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR, {"", "", "y", "", "", ""}), 0);
    EXPECT_EQ(second.reports.size(), 1u);
}

TEST_F(LVRUTLMessageTest, ListFormDoesNotReachListener) {
    Recorder recorder;
    LVRUTLMessage::SetListener(Record, &recorder);
    ZURListValZURUnicodeString list;
    list.Append("item");
    // The list form returns 0 like the other one, but a listener that is set does not hear of it.
    EXPECT_EQ(
        LVRUTLMessage::LVRMessageHandler(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR, "a", "b", list),
        0);
    EXPECT_TRUE(recorder.reports.empty());
}

// A listener that removes itself and reports again while it runs must neither deadlock nor
// receive the second report.
void RemoveSelfAndReport(void* context, Severity severity, const ZURUnicodeString& t1,
                         const ZURUnicodeString& t2, const ZURUnicodeString& t3,
                         const ZURUnicodeString& t4, const ZURUnicodeString& t5,
                         const ZURUnicodeString& t6) {
    // Has to come before the nested report: with the listener still set, that report would call
    // this function again without end.
    LVRUTLMessage::SetListener(nullptr, nullptr);
    Record(context, severity, t1, t2, t3, t4, t5, t6);
    Report6(severity, {"", "", "again", "", "", ""});
}

TEST_F(LVRUTLMessageTest, ListenerMayReplaceItselfAndReport) {
    Recorder recorder;
    LVRUTLMessage::SetListener(RemoveSelfAndReport, &recorder);
    EXPECT_EQ(Report6(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR, {"", "", "first", "", "", ""}), 0);
    // Exactly one, as "again" was reported when no listener was set any more.
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].texts[2], "first");
}

// Two listeners that each know their own context; a report that paired one listener with the
// other's context would count as torn.
struct Tag {
    std::atomic<int> calls{0};
    std::atomic<int> torn{0};
};
// Globals, so that each listener can compare the context it gets with a fixed address that does
// not come through the call.
Tag tagA;
Tag tagB;

void CheckA(void* context, Severity, const ZURUnicodeString&, const ZURUnicodeString&,
            const ZURUnicodeString&, const ZURUnicodeString&, const ZURUnicodeString&,
            const ZURUnicodeString&) {
    tagA.calls.fetch_add(1);
    if (context != &tagA) {
        tagA.torn.fetch_add(1);
    }
}

void CheckB(void* context, Severity, const ZURUnicodeString&, const ZURUnicodeString&,
            const ZURUnicodeString&, const ZURUnicodeString&, const ZURUnicodeString&,
            const ZURUnicodeString&) {
    tagB.calls.fetch_add(1);
    if (context != &tagB) {
        tagB.torn.fetch_add(1);
    }
}

TEST_F(LVRUTLMessageTest, ConcurrentReportsSeeListenerWithItsOwnContext) {
    constexpr int kReporters = 4;
    constexpr int kReportsEach = 20000;
    constexpr int kSwitches = 20000;
    const ZURUnicodeString empty;
    const ZURUnicodeString subject("subject");
    // The tags outlive the test, so the counts start from zero here in case it runs more than once
    // in a process.
    for (Tag* tag : {&tagA, &tagB}) {
        tag->calls.store(0);
        tag->torn.store(0);
    }

    std::atomic<bool> go{false};
    std::vector<std::thread> reporters;
    for (int t = 0; t < kReporters; ++t) {
        reporters.emplace_back([&] {
            // Holds the reporters back until all are created, so that their reports overlap with
            // the switching below.
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kReportsEach; ++i) {
                LVRUTLMessage::LVRMessageHandler(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR, empty,
                                                 empty, subject, empty, empty, empty);
            }
        });
    }
    go.store(true);
    // Even rounds set the first pair and odd rounds the second, so the listener changes on every
    // round while reports are under way.
    for (int i = 0; i < kSwitches; ++i) {
        if (i % 2 == 0) {
            LVRUTLMessage::SetListener(CheckA, &tagA);
        } else {
            LVRUTLMessage::SetListener(CheckB, &tagB);
        }
    }
    // The counters are final only after the join, and no reporter may still run when the fixture
    // unsets the listener.
    for (std::thread& reporter : reporters) {
        reporter.join();
    }

    EXPECT_EQ(tagA.torn.load(), 0);
    EXPECT_EQ(tagB.torn.load(), 0);
    // An upper limit, not an equality: reports made before the first SetListener reach nobody. At
    // most 4 * 20000 = 80000 calls can arrive.
    EXPECT_LE(tagA.calls.load() + tagB.calls.load(), kReporters * kReportsEach);
}

// What a listener sees of the reason: the reporter's while it runs, that of a report it makes
// itself while that one runs, and the outer one again afterwards.
struct ReasonTrace {
    std::vector<LVRUTLMessage::LVRMESSAGE_REASON> seen;
};

void TraceReason(void* context, Severity, const ZURUnicodeString&, const ZURUnicodeString&,
                 const ZURUnicodeString& t3, const ZURUnicodeString&, const ZURUnicodeString&,
                 const ZURUnicodeString&) {
    auto* trace = static_cast<ReasonTrace*>(context);
    trace->seen.push_back(LVRUTLMessage::ReportReason());
    // Only a report with "nest" in its third text reports again, and the nested one has empty
    // texts, so it goes one level deep and stops.
    if (t3 == "nest") {
        const ZURUnicodeString none;
        LVRUTLMessage::LVRMessageHandler(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR,
                                         LVRUTLMessage::LVRMESSAGE_REASON_TOO_DEEP, none, none,
                                         none, none, none, none);
        trace->seen.push_back(LVRUTLMessage::ReportReason());
    }
}

TEST_F(LVRUTLMessageTest, ListenerReadsTheReasonOfTheReportItReceives) {
    const ZURUnicodeString none;
    const ZURUnicodeString nest("nest");
    ReasonTrace trace;
    LVRUTLMessage::SetListener(TraceReason, &trace);
    EXPECT_EQ(LVRUTLMessage::LVRMessageHandler(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR,
                                               LVRUTLMessage::LVRMESSAGE_REASON_DIVISION_BY_ZERO,
                                               none, none, none, none, none, none),
              0);
    // This form passes no reason, so the listener must read NONE and not the reason of the report
    // before.
    Report6(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR, {"", "", "", "", "", ""});
    LVRUTLMessage::LVRMessageHandler(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR,
                                     LVRUTLMessage::LVRMESSAGE_REASON_UNKNOWN_VARIABLE, none, none,
                                     nest, none, none, none);
    using R = LVRUTLMessage;
    // Three reports give five entries: one each from the first two, then three from the nested
    // one, which reads its reason, the inner report's, and its own again.
    EXPECT_EQ(trace.seen, (std::vector<R::LVRMESSAGE_REASON>{
                              R::LVRMESSAGE_REASON_DIVISION_BY_ZERO, R::LVRMESSAGE_REASON_NONE,
                              R::LVRMESSAGE_REASON_UNKNOWN_VARIABLE, R::LVRMESSAGE_REASON_TOO_DEEP,
                              R::LVRMESSAGE_REASON_UNKNOWN_VARIABLE}));
    // Once no report is running, the reason is back to NONE.
    EXPECT_EQ(LVRUTLMessage::ReportReason(), LVRUTLMessage::LVRMESSAGE_REASON_NONE);
}

TEST_F(LVRUTLMessageTest, ReasonedFormIsInertWithoutListener) {
    const ZURUnicodeString none;
    EXPECT_EQ(LVRUTLMessage::LVRMessageHandler(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR,
                                               LVRUTLMessage::LVRMESSAGE_REASON_MATH_DOMAIN, none,
                                               none, none, none, none, none),
              0);
    // A report that nobody receives must not leave its reason behind.
    EXPECT_EQ(LVRUTLMessage::ReportReason(), LVRUTLMessage::LVRMESSAGE_REASON_NONE);
}

TEST_F(LVRUTLMessageTest, EveryReasonHasItsOwnText) {
    std::vector<std::string> texts;
    // Relies on the reasons being numbered from 0 to kReasonCount - 1 without a gap.
    for (std::int32_t r = 0; r < LVRUTLMessage::kReasonCount; ++r)
        texts.emplace_back(
            LVRUTLMessage::ReasonText(static_cast<LVRUTLMessage::LVRMESSAGE_REASON>(r)));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_FALSE(texts[i].empty());
        // Starts after i, so each pair is compared once and no text with itself.
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_NE(texts[i], texts[j]);
    }
    EXPECT_STREQ(LVRUTLMessage::ReasonText(LVRUTLMessage::LVRMESSAGE_REASON_DIVISION_BY_ZERO),
                 "division by zero");
    // The nearest values outside the range on either side get a fixed text instead of a null
    // pointer.
    for (const std::int32_t outside : {-1, LVRUTLMessage::kReasonCount}) {
        EXPECT_STREQ(
            LVRUTLMessage::ReasonText(static_cast<LVRUTLMessage::LVRMESSAGE_REASON>(outside)),
            "unknown reason");
    }
}

}  // namespace
