// LVRUTLCompareFile: whether two files hold the same data, byte for byte or line by line as text
// (optionally ignoring the order of the lines), with the pairs of lines that differ in more than
// white space. Stateless: files are opened and closed within each call, and the strings appended
// to the caller's vectors belong to the caller. Any thread may call it.
#pragma once

#include <vector>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRUTLCompareFile {
public:
    LVRUTLCompareFile() = default;
    LVRUTLCompareFile& operator=(const LVRUTLCompareFile&) { return *this; }
    LVRUTLCompareFile& operator=(LVRUTLCompareFile&&) noexcept { return *this; }

    // True when both files can be opened and read, have the same size and the same bytes. Files
    // of different sizes are not read; the reading stops at the first 1024-byte block that
    // differs.
    [[nodiscard]] static bool CompareFilesBinary(const ZURUnicodeString& file1,
                                                 const ZURUnicodeString& file2);

    // The five-argument form without difference lists.
    [[nodiscard]] static bool CompareFilesText(ZURUnicodeString& file1, ZURUnicodeString& file2,
                                               bool sortLines);

    // True when both files can be opened and every line of file1 is identical to the line of file2
    // at the same position (after sorting both ascending when sortLines is set). Lines end at a
    // line feed, which is not part of them, nor is a carriage return before it; a last line
    // without a line feed counts like the others, and bytes of any value, NUL included, belong to
    // the line. The file names are not changed.
    //
    // Lines that differ only in white space (space, tab, line feed, vertical tab, form feed,
    // carriage return) around them, or only in where white space is, make the result false but
    // are not reported. Every other differing pair is reported when both vectors are given: the
    // line of file1 appended to differences1 and that of file2 to differences2, so the two stay
    // parallel; with only one vector given nothing is appended. When the line counts differ, the
    // only report is "File line count different, <lines of file1> vs <lines of file2>" appended to
    // differences1 (when given), and the result is false. A file that cannot be opened or read to
    // its end (a directory, say) gives false with nothing reported. Each vector may be null.
    [[nodiscard]] static bool CompareFilesText(ZURUnicodeString& file1, ZURUnicodeString& file2,
                                               bool sortLines,
                                               std::vector<ZURUnicodeString>* differences1,
                                               std::vector<ZURUnicodeString>* differences2);
};
