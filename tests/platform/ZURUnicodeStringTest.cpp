#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <gtest/gtest.h>

TEST(ZURUnicodeString, HoldsBytesAsCharacters) {
    const ZURUnicodeString s("caf\xC3\xA9");
    EXPECT_EQ(s.GetLengthInChar(), 5);
    EXPECT_EQ(s.GetLengthInByte(), 5);
    EXPECT_EQ(char(s[3]), '\xC3');
    EXPECT_EQ(char(s[5]), '\0');
    EXPECT_EQ(char(s[-1]), '\0');
}
