/*
 * Checks the in-memory output stream through its stdio-like calls. Most of the behaviour sits in a
 * table of scenarios: the steps of a row run in order on one fresh stream, and contents, length
 * and position are compared after the last step. The other tests cover the empty stream, line
 * writing, sizes that are refused, and copying and closing. Two small helpers turn the raw pointer
 * and length interface into strings.
 */
#include "LVRUTLCommon/binary/LVRUTLInMemoryOutputStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The length is passed explicitly because the contents may hold zero bytes, as after a seek beyond
// the end. A stream without a buffer gives a null pointer, which may not go to the string
// constructor.
std::string ContentsOf(const LVRUTLInMemoryOutputStream& stream) {
    const unsigned char* chars = stream.getStreamChars();
    if (chars == nullptr) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(chars), stream.getStreamLength());
}

// The element size is 1, so the returned count can be compared with the number of bytes in the
// text.
int Write(LVRUTLInMemoryOutputStream& stream, const std::string& bytes) {
    return stream.fwrite(bytes.data(), 1, static_cast<unsigned int>(bytes.size()));
}

// One step of a scenario: a write of text, or a seek (text null) with its expected result.
struct Step {
    const char* text;
    int offset;
    int whence;
    int result;
};

struct Scenario {
    const char* what;
    std::vector<Step> steps;
    // A std::string rather than a char pointer, so that the expected contents can include zero
    // bytes.
    std::string contents;
    int position;
};

// A write step expects its full length back. The length ends at the first zero byte, so a step
// cannot write one.
Step W(const char* text) {
    return {text, 0, 0, static_cast<int>(std::char_traits<char>::length(text))};
}

Step Seek(int offset, int whence, int result) {
    return {nullptr, offset, whence, result};
}

TEST(InMemoryOutputStream, WritesAndSeeks) {
    // SEEK_END counts backwards: with six bytes, offset 2 gives position 4, and with two bytes
    // offset -3 gives position 5, three past the end. A refused seek returns -1 and leaves the
    // position alone, which the SEEK_CUR row relies on: 3, back to 0, two refusals, then 3 again.
    const Scenario scenarios[] = {
        {"appends", {W("abc")}, "abc", 3},
        {"overwrites inside", {W("abcdef"), Seek(2, SEEK_SET, 0), W("XY")}, "abXYef", 4},
        {"extends over the end", {W("abc"), Seek(1, SEEK_SET, 0), W("XYZ")}, "aXYZ", 4},
        {"counts back from the end", {W("abcdef"), Seek(2, SEEK_END, 0)}, "abcdef", 4},
        {"the end from the end",
         {W("abcdef"), Seek(6, SEEK_END, -1), Seek(0, SEEK_END, 0)},
         "abcdef",
         6},
        {"SEEK_SET cannot reach the end",
         {W("abcdef"), Seek(6, SEEK_SET, -1), Seek(-1, SEEK_SET, -1), Seek(5, SEEK_SET, 0)},
         "abcdef",
         5},
        {"SEEK_SET on an empty stream", {Seek(0, SEEK_SET, -1)}, "", 0},
        {"SEEK_CUR up to the end",
         {W("abc"), Seek(-3, SEEK_CUR, 0), Seek(4, SEEK_CUR, -1), Seek(-1, SEEK_CUR, -1),
          Seek(3, SEEK_CUR, 0)},
         "abc",
         3},
        {"beyond the end, filled with zero bytes",
         {W("ab"), Seek(-3, SEEK_END, 0), W("Z")},
         std::string("ab\0\0\0Z", 6),
         6},
        {"beyond the end, even by an empty write",
         {W("ab"), Seek(-3, SEEK_END, 0), W("")},
         std::string("ab\0\0\0", 5),
         5},
        {"an unknown whence changes nothing", {W("ab"), Seek(-100, 7, 0)}, "ab", 2},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.what);
        LVRUTLInMemoryOutputStream stream;
        for (const Step& step : s.steps) {
            // Only a null text marks a seek; W("") is still a write, of no bytes.
            if (step.text != nullptr) {
                EXPECT_EQ(Write(stream, step.text), step.result);
            } else {
                EXPECT_EQ(stream.fseek(step.offset, step.whence), step.result) << step.offset;
            }
        }
        EXPECT_EQ(ContentsOf(stream), s.contents);
        // ContentsOf gives an empty string for a null buffer whatever the length says, so the
        // length needs its own check.
        EXPECT_EQ(stream.getStreamLength(), s.contents.size());
        EXPECT_EQ(stream.getStreamPos(), s.position);
    }
}

TEST(InMemoryOutputStream, StartsEmptyAndCountsBytes) {
    LVRUTLInMemoryOutputStream stream;
    EXPECT_EQ(stream.getStreamChars(), nullptr);
    EXPECT_EQ(stream.getStreamLength(), 0u);
    EXPECT_EQ(stream.getStreamPos(), 0);
    // A write of no bytes at the end of an empty stream leaves it without a buffer.
    EXPECT_EQ(stream.fwrite("", 1, 0), 0);
    EXPECT_EQ(stream.getStreamChars(), nullptr);

    const char eight[] = "12345678";
    // The result counts bytes, not elements as in stdio: two elements of 4 give 8.
    EXPECT_EQ(stream.fwrite(eight, 4, 2), 8);
    EXPECT_EQ(ContentsOf(stream), "12345678");
}

TEST(InMemoryOutputStream, LinesEndWithLineFeedAlone) {
    LVRUTLInMemoryOutputStream stream;
    // putline returns 0 but endl returns 1, the byte it wrote. The three calls give "x\n", "\n"
    // and "\n".
    EXPECT_EQ(stream.putline("x"), 0);
    EXPECT_EQ(stream.endl(), 1);
    EXPECT_EQ(stream.putline(""), 0);
    EXPECT_EQ(ContentsOf(stream), "x\n\n\n");
}

TEST(InMemoryOutputStream, ARequestBeyondTwoGigabytesWritesNothing) {
    LVRUTLInMemoryOutputStream stream;
    Write(stream, "ab");
    // Only four bytes stand behind the huge sizes, so the request has to be refused before the
    // source is read.
    const char small[4] = {};
    // 65536 * 65537 wraps to 65536 in 32 bits, 65536 * 32768 is 2^31: neither can be reported.
    EXPECT_EQ(stream.fwrite(small, 65536, 65537), 0);
    EXPECT_EQ(stream.fwrite(small, 65536, 32768), 0);
    EXPECT_EQ(stream.fwrite(small, 0xFFFFFFFFu, 0xFFFFFFFFu), 0);
    // From two bytes, this puts the position at 5. The refused write after it must neither fill
    // the gap nor move the position.
    stream.fseek(-3, SEEK_END);
    EXPECT_EQ(stream.fwrite(small, 65536, 65537), 0);
    EXPECT_EQ(ContentsOf(stream), "ab");  // not even the gap was filled
    EXPECT_EQ(stream.getStreamPos(), 5);
}

TEST(InMemoryOutputStream, CopiesAreDeepAndCloseKeepsTheContents) {
    LVRUTLInMemoryOutputStream stream;
    Write(stream, "abc");
    stream.fseek(1, SEEK_SET);
    LVRUTLInMemoryOutputStream copy(stream);
    // The copy takes over position 1 as well, so X replaces the b there and leaves the source as
    // it was.
    Write(copy, "X");
    EXPECT_EQ(ContentsOf(stream), "abc");
    EXPECT_EQ(ContentsOf(copy), "aXc");

    LVRUTLInMemoryOutputStream assigned;
    // Longer than what is assigned next, so that any leftover bytes would show after "abc".
    Write(assigned, "zzzzzz");
    assigned = stream;
    EXPECT_EQ(ContentsOf(assigned), "abc");
    EXPECT_EQ(assigned.getStreamPos(), 1);

    EXPECT_EQ(stream.fflush(), 0);
    EXPECT_EQ(stream.fclose(), 0);
    EXPECT_TRUE(stream.isOpen());
    EXPECT_EQ(ContentsOf(stream), "abc");
}

}  // namespace
