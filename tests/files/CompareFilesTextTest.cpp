/*
 * Checks CompareFilesText, which compares two files line by line, optionally sorted first, and can
 * list the lines that differ. The fixture's Compare writes both contents, runs the comparison with
 * and without lists, and returns the answer with the lists as plain strings. The answer and the
 * lists are separate results: files can be unequal while both lists stay empty, as when lines
 * differ only in blanks.
 */
#include "LVRUTLCommon/files/LVRUTLCompareFile.h"

#include "files/CompareFileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class CompareFilesText : public lvrutltest::ScratchDirectoryTest {
protected:
    struct Outcome {
        bool same;
        Lines differences1;
        Lines differences2;
    };

    // Both files written, compared with both difference lists given.
    Outcome Compare(const std::string& bytes1, const std::string& bytes2, bool sortLines) {
        ZURUnicodeString file1 = Write("one.txt", bytes1);
        ZURUnicodeString file2 = Write("two.txt", bytes2);
        std::vector<ZURUnicodeString> differences1;
        std::vector<ZURUnicodeString> differences2;
        Outcome outcome;
        outcome.same = LVRUTLCompareFile::CompareFilesText(file1, file2, sortLines, &differences1,
                                                           &differences2);
        outcome.differences1 = Text(differences1);
        outcome.differences2 = Text(differences2);
        // Asking for lists must not influence the answer, so every row is also compared without
        // them.
        EXPECT_EQ(LVRUTLCompareFile::CompareFilesText(file1, file2, sortLines), outcome.same)
            << "the three-argument form answers the same";
        return outcome;
    }

    // Builds each string from pointer and byte length. From the pointer alone, a line "a\0b" would
    // end at the NUL and two different lines would both look like "a".
    static Lines Text(const std::vector<ZURUnicodeString>& strings) {
        Lines lines;
        for (const ZURUnicodeString& s : strings)
            lines.emplace_back(s.ConvertToChar(), static_cast<std::size_t>(s.GetLengthInByte()));
        return lines;
    }
};

struct TextCase {
    const char* what;
    std::string bytes1;
    std::string bytes2;
    bool sortLines;
    bool same;
    Lines differences1;
    Lines differences2;
};

TEST_F(CompareFilesText, ComparesLineByLineAndReportsRealDifferences) {
    // With 510 characters in front, the CR is byte 511 and the line feed byte 512. A reader that
    // takes 511 bytes at a time gets them in separate chunks and must still drop the CR.
    const std::string x510(510, 'x');
    const std::string x1000(1000, 'x');
    // The length is given because a bare literal would end at the NUL. The four bytes are a, NUL,
    // b and the line feed, and the expected difference is the first three.
    const std::string withNul1("a\0b\n", 4);
    const std::string withNul2("a\0c\n", 4);
    const TextCase cases[] = {
        {"same lines", "a\nb\n", "a\nb\n", false, true, {}, {}},
        {"empty files", "", "", false, true, {}, {}},
        {"empty lines", "\n\n", "\n\n", false, true, {}, {}},
        {"real difference", "a\nb\n", "a\nc\n", false, false, {"b"}, {"c"}},
        {"blank before a line", "a\nb\n", "a\n b\n", false, false, {}, {}},
        {"blanks around a line", "\t a \n", "a\n", false, false, {}, {}},
        {"blanks inside a line", "a b\n", "ab\n", false, false, {}, {}},
        {"tab for a space", "a\tb c\n", "a b\tc\n", false, false, {}, {}},
        {"line counts", "a\nb\n", "a\n", false, false, {"File line count different, 2 vs 1"}, {}},
        {"empty against one line",
         "",
         "\n",
         false,
         false,
         {"File line count different, 0 vs 1"},
         {}},
        {"last line without a line feed", "a\nb\n", "a\nb", false, true, {}, {}},
        {"both without a line feed", "a\nb", "a\nc", false, false, {"b"}, {"c"}},
        {"CR LF and LF", "a\r\nb\r\n", "a\nb\n", false, true, {}, {}},
        {"a lone CR stays in the line", "a\r", "a\n", false, false, {}, {}},
        {"CR LF split across chunks", x510 + "\r\n", x510 + "\n", false, true, {}, {}},
        {"long lines", x1000 + "\n", x1000 + "\n", false, true, {}, {}},
        {"long lines differ at the end",
         x1000 + "\n",
         x1000.substr(1) + "y\n",
         false,
         false,
         {x1000},
         {x1000.substr(1) + "y"}},
        {"NUL bytes belong to the line",
         withNul1,
         withNul2,
         false,
         false,
         {withNul1.substr(0, 3)},
         {withNul2.substr(0, 3)}},
        {"sorted", "b\na\n", "a\nb\n", true, true, {}, {}},
        {"unsorted", "b\na\n", "a\nb\n", false, false, {"b", "a"}, {"a", "b"}},
        {"sorted, then compared", "c\na\n", "b\na\n", true, false, {"c"}, {"b"}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Compare(c.bytes1, c.bytes2, c.sortLines);
        // Lines are paired by position, not realigned: unsorted "b, a" against "a, b" reports both
        // lines on each side. If the line counts differ, the only report is the count message in
        // the first list. A final line needs no line feed to count, so "a\nb" has two lines.
        EXPECT_EQ(outcome.same, c.same);
        EXPECT_EQ(outcome.differences1, c.differences1);
        EXPECT_EQ(outcome.differences2, c.differences2);
    }
}

TEST_F(CompareFilesText, ReportsOnlyIntoBothListsAndOnlyTheLineCountIntoTheFirst) {
    ZURUnicodeString ab = Write("ab", "a\nb\n");
    ZURUnicodeString ac = Write("ac", "a\nc\n");
    ZURUnicodeString a = Write("a", "a\n");
    std::vector<ZURUnicodeString> only;
    // Differing lines are reported in pairs, so with either list missing the other stays empty,
    // although the answer is still false.
    EXPECT_FALSE(LVRUTLCompareFile::CompareFilesText(ab, ac, false, &only, nullptr));
    EXPECT_FALSE(LVRUTLCompareFile::CompareFilesText(ab, ac, false, nullptr, &only));
    EXPECT_TRUE(only.empty());

    EXPECT_FALSE(LVRUTLCompareFile::CompareFilesText(ab, a, false, nullptr, &only));
    EXPECT_TRUE(only.empty());
    // The count message needs the first list alone. It names the first file's count before the
    // second's, here 2 for ab and 1 for a.
    EXPECT_FALSE(LVRUTLCompareFile::CompareFilesText(ab, a, false, &only, nullptr));
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0], "File line count different, 2 vs 1");
}

TEST_F(CompareFilesText, AFileThatCannotBeReadIsNeverEqualAndReportsNothing) {
    ZURUnicodeString file = Write("file", "a\n");
    ZURUnicodeString missing = PathOf("missing");
    // All four comparisons share these lists, so finding them empty at the end shows that none of
    // the calls wrote to them.
    std::vector<ZURUnicodeString> differences1;
    std::vector<ZURUnicodeString> differences2;
    EXPECT_FALSE(
        LVRUTLCompareFile::CompareFilesText(file, missing, false, &differences1, &differences2));
    EXPECT_FALSE(
        LVRUTLCompareFile::CompareFilesText(missing, file, false, &differences1, &differences2));
    EXPECT_TRUE(differences1.empty());
    EXPECT_TRUE(differences2.empty());
    EXPECT_EQ(file, PathOf("file")) << "the names are not changed";

    // A directory opens, but reading it fails: it is not an empty file.
    std::filesystem::create_directory(root_ / "dir");
    ZURUnicodeString dir = PathOf("dir");
    // Compared with an empty file on purpose: if a failed read were taken for the end of the file,
    // both sides would have zero lines and count as equal.
    ZURUnicodeString empty = Write("empty", "");
    EXPECT_FALSE(
        LVRUTLCompareFile::CompareFilesText(dir, empty, false, &differences1, &differences2));
    EXPECT_FALSE(
        LVRUTLCompareFile::CompareFilesText(empty, dir, false, &differences1, &differences2));
    EXPECT_TRUE(differences1.empty());
    EXPECT_TRUE(differences2.empty());
}

}  // namespace
