/*
 * Runs ConvertToSafeFileName over a table of names and compares each result with the expected
 * text, then repeats the check on a string with control characters, comparing by byte count.
 */
#include "LVRUTLCommon/files/LVRUTLFileTools.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SafeNameCase {
    const char* name;
    const char* safe;
};

TEST(FileToolsSafeName, ReplacesRejectedCharactersInOrder) {
    // Order matters for the two-character operators: ">=" must be matched before its parts, giving
    // "a_ge_1", while "=>" is no operator and becomes "_eq_" followed by "_gt_". One literal is
    // split before its "e" because a hex escape would otherwise take that letter in as another
    // digit.
    const SafeNameCase cases[] = {
        {"a>=1", "a_ge_1"},
        {"x<y", "x_lt_y"},
        {"C:\\data/run?.txt", "C__data_run_.txt"},
        {"a==b", "a_eq__eq_b"},
        {"a=>b", "a_eq__gt_b"},
        {"a<=b>c", "a_le_b_gt_c"},
        {"*\"|", "___"},
        {"out/a:b.txt", "out_a_b.txt"},
        {"", ""},
        // What file systems accept stays: spaces, dots, punctuation, bytes of any script.
        {"gr\xc3\xb6\xc3\x9f"
         "e 1.5% (a,b);#~",
         "gr\xc3\xb6\xc3\x9f"
         "e 1.5% (a,b);#~"},
        {"..", ".."},
    };
    for (const SafeNameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(LVRUTLFileTools::ConvertToSafeFileName(c.name).ConvertToChar(), c.safe);
    }
}

TEST(FileToolsSafeName, KeepsControlCharactersAndEmbeddedBytes) {
    // The length 6 counts a, tab, b, the byte 1, the slash and c.
    const std::string raw("a\tb\x01/c", 6);
    const ZURUnicodeString safe =
        LVRUTLFileTools::ConvertToSafeFileName(ZURUnicodeString(raw.data(), raw.size()));
    EXPECT_EQ(std::string(safe.ConvertToChar(), static_cast<std::size_t>(safe.GetLengthInByte())),
              "a\tb\x01_c");
}

}  // namespace
