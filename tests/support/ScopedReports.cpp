/*
 * Turns the captured reports into plain vectors, in the order reports() yields them, with
 * non-fatal checks on the way, so that a bad report fails the test and the list still comes back
 * whole.
 */
#include "support/ScopedReports.h"

#include <gtest/gtest.h>

namespace lvrutltest {

bool OnlySubject(const Report& report) {
    // Index 2 is the subject's slot and may hold text; anything in 0, 1, 3, 4 or 5 makes the
    // answer false.
    for (std::size_t i = 0; i < 6; ++i) {
        if (i != 2 && !report.texts[i].empty())
            return false;
    }
    return true;
}

std::vector<std::string> ScopedReports::Subjects() const {
    std::vector<std::string> subjects;
    for (const Report& report : reports()) {
        EXPECT_TRUE(OnlySubject(report)) << "report on " << report.subject();
        subjects.push_back(report.subject());
    }
    return subjects;
}

std::vector<std::string> ScopedReports::ErrorSubjects() const {
    for (const Report& report : reports())
        EXPECT_EQ(report.severity, LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR)
            << "report on " << report.subject();
    // Subjects() applies its own check too, so one report can add two failures.
    return Subjects();
}

std::vector<LVRUTLMessage::LVRMESSAGE_SEVERITY> ScopedReports::Severities() const {
    std::vector<LVRUTLMessage::LVRMESSAGE_SEVERITY> severities;
    for (const Report& report : reports())
        severities.push_back(report.severity);
    return severities;
}

std::vector<LVRUTLMessage::LVRMESSAGE_REASON> ScopedReports::Reasons() const {
    std::vector<LVRUTLMessage::LVRMESSAGE_REASON> reasons;
    for (const Report& report : reports())
        reasons.push_back(report.reason);
    return reasons;
}

}  // namespace lvrutltest
