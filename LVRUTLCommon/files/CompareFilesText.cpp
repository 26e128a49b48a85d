// The text comparison: both files read into lists of lines, optionally sorted, then compared
// position by position, telling white-space differences from real ones.
#include "LVRUTLCommon/files/LVRUTLCompareFile.h"

#include <cstdio>

#include "LVRUTLCommon/files/internal/CompareFileSupport.h"
#include "LVRUTLCommon/platform/ZURListValZURUnicodeString.h"

namespace {

using lvrutl::internal::FilePtr;
using lvrutl::internal::OpenFile;

// Space and the codes 9 to 13, as the platform string's trimming sees them.
bool IsWhitespace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

ZURUnicodeString TrimString(const ZURUnicodeString& s) {
    return s.Strip(1);
}

ZURUnicodeString RemoveAllWhitespace(const ZURUnicodeString& s) {
    ZURUnicodeString kept;
    for (int i = 0; i < s.GetLengthInChar(); ++i) {
        if (!IsWhitespace(s[i]))
            kept += s[i];
    }
    return kept;
}

ZURListValZURUnicodeString ReadLines(std::FILE* file) {
    ZURListValZURUnicodeString lines;
    ZURUnicodeString line;
    while (lvrutl::internal::GetLine(file, line))
        lines.Append(line);
    return lines;
}

// Whether the lines of file were read to its end without an error.
bool ReadToTheEnd(std::FILE* file) {
    return std::ferror(file) == 0 && std::feof(file) != 0;
}

int AscendingOrder(const ZURUnicodeString* a, const ZURUnicodeString* b) {
    if (*a == *b)
        return 0;
    return *a < *b ? -1 : 1;
}

bool DifferOnlyInWhitespace(const ZURUnicodeString& a, const ZURUnicodeString& b) {
    return TrimString(a) == TrimString(b) || RemoveAllWhitespace(a) == RemoveAllWhitespace(b);
}

ZURUnicodeString LineCountText(int count1, int count2) {
    char text[64];
    std::snprintf(text, sizeof text, "File line count different, %d vs %d", count1, count2);
    return text;
}

}  // namespace

bool LVRUTLCompareFile::CompareFilesText(ZURUnicodeString& file1, ZURUnicodeString& file2,
                                         bool sortLines) {
    return CompareFilesText(file1, file2, sortLines, nullptr, nullptr);
}

bool LVRUTLCompareFile::CompareFilesText(ZURUnicodeString& file1, ZURUnicodeString& file2,
                                         bool sortLines,
                                         std::vector<ZURUnicodeString>* differences1,
                                         std::vector<ZURUnicodeString>* differences2) {
    const FilePtr in1 = OpenFile(file1, "rt");
    if (!in1)
        return false;
    const FilePtr in2 = OpenFile(file2, "rt");
    if (!in2)
        return false;
    ZURListValZURUnicodeString lines1 = ReadLines(in1.get());
    ZURListValZURUnicodeString lines2 = ReadLines(in2.get());
    // The lines before a read error, or before a line too long to read, are not the file: equal
    // partial texts prove nothing.
    if (!ReadToTheEnd(in1.get()) || !ReadToTheEnd(in2.get()))
        return false;

    if (lines1.Size() != lines2.Size()) {
        if (differences1 != nullptr)
            differences1->push_back(LineCountText(lines1.Size(), lines2.Size()));
        return false;
    }
    if (sortLines) {
        lines1.QuickSort(AscendingOrder);
        lines2.QuickSort(AscendingOrder);
    }
    const bool report = differences1 != nullptr && differences2 != nullptr;
    bool identical = true;
    for (int i = 1; i <= lines1.Size(); ++i) {
        if (lines1[i] == lines2[i])
            continue;
        identical = false;
        if (report && !DifferOnlyInWhitespace(lines1[i], lines2[i])) {
            differences1->push_back(lines1[i]);
            differences2->push_back(lines2[i]);
        }
    }
    return identical;
}
