// The logger's text helpers, which write nothing to the log.
#include "LVRUTLCommon/diagnostics/LVRUTLLogger.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LVRUTLLoggerFormat, FormatsLikePrintfAndCutsAt1023Characters) {
    EXPECT_EQ(LVRUTLLogger::Format("%d-%s", 7, "x"), "7-x");
    EXPECT_EQ(LVRUTLLogger::Format("%.3f|%5s|%%", 2.0, "ab"), "2.000|   ab|%");
    const std::string longText(2000, 'y');
    // The full text would have 2002 characters. The cut keeps the "<" and 1022 of the y's and
    // loses the closing ">".
    const ZURUnicodeString cut = LVRUTLLogger::Format("<%s>", longText.c_str());
    EXPECT_EQ(cut.GetLengthInChar(), 1023);
    EXPECT_EQ(std::string(cut.ConvertToChar()), "<" + std::string(1022, 'y'));
    EXPECT_EQ(LVRUTLLogger::Format(nullptr), "");
}

TEST(LVRUTLLoggerFormat, NumToStringUsesTheShortestOfFixedAndExponentForm) {
    struct Case {
        double value;
        const char* text;
    };
    // Six significant digits, as with %g: 100000 still fits in fixed form, 1e6 would need a
    // seventh digit and takes an exponent, and 123456789 is rounded to 1.23457e+08.
    const Case cases[] = {{0.1, "0.1"},    {123456789, "1.23457e+08"}, {-2.5, "-2.5"}, {0, "0"},
                          {1e-5, "1e-05"}, {100000, "100000"},         {1e6, "1e+06"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LVRUTLLogger::NumToString(c.value), c.text);
    }
}

}  // namespace
