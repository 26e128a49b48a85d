// Inputs on which the fuzz targets once found a fault, each kept with the property it broke.
// The same inputs sit in the fuzz corpora, so the targets replay them too.

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "ExprParseTestSupport.h"
#include "ExprTestHost.h"
#include "support/ScopedReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using parsetest::Validate;

class ExprFuzzFindings : public ::testing::Test {
protected:
    ExprFuzzFindings() { host.acceptAllVariableNames = true; }

    ExprTestHost host;
    lvrutltest::ScopedReports reports;
};

// A control byte dumped as \x and two hexadecimal digits took in the hexadecimal digit after
// it when read back ("\x130" is one byte, '0'), so the text changed at every round trip.
TEST_F(ExprFuzzFindings, ControlBytesBeforeHexDigitsSurviveTheDump) {
    const struct {
        const char* text;
        const char* dump;
    } cases[] = {
        {"[\x13\x13"
         "0]",
         "var(\"\\x13\\0230\")"},
        {"'\\001a' . '\\177F'", "strcat(\"\\001a\",\"\\177F\")"},
        {"'\\x01g\\x01'", "\"\\x01g\\x01\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const parsetest::Validated first = Validate(host, c.text);
        ASSERT_TRUE(first.ok);
        EXPECT_EQ(first.dump, c.dump);
        const parsetest::Validated second = Validate(host, first.dump);
        ASSERT_TRUE(second.ok);
        EXPECT_EQ(second.dump, first.dump);
    }
    EXPECT_THAT(reports.reports(), ::testing::IsEmpty());
}

}  // namespace
