/*
 * Checks that LVRUTLBinaryOutputStream turns typed values into byte images and passes everything
 * to the stream it was given. A recording target keeps the arguments of each write and answers
 * with distinctive results, which shows both that a call arrived and that its result came back. An
 * in-memory target serves where real positions and lengths matter. The last tests cover ownership,
 * with the target staying open when wrappers are copied or destroyed, and a null target.
 */
#include "LVRUTLCommon/binary/LVRUTLBinaryOutputStream.h"

#include "LVRUTLCommon/binary/LVRUTLInMemoryOutputStream.h"

#include "binary/BinaryTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using lvrtest::Hex;

// A target that keeps every write as a call of its own and answers each stream operation with
// a result of its own, so that forwarding shows.
class RecordingStream : public LVRUTLOutputStream {
public:
    // Size and count are kept apart, since 2 items of 2 bytes and 4 items of 1 byte carry the same
    // data but are different calls.
    struct Call {
        unsigned int size;
        unsigned int count;
        std::vector<unsigned char> bytes;
    };

    bool isOpen() override { return !closed; }
    int fwrite(const void* data, unsigned int size, unsigned int count) override {
        const auto* bytes = static_cast<const unsigned char*>(data);
        // The bytes are copied because the caller's buffer need not outlive the call.
        calls.push_back({size, count, std::vector<unsigned char>(bytes, bytes + size * count)});
        // The offset keeps the result from being mistaken for a plain byte or item count: 2 items
        // of 2 bytes return 1004.
        return static_cast<int>(size * count) + 1000;
    }
    int putline(const char* line) override {
        lines.push_back(line);
        return 11;
    }
    int endl() override { return 12; }
    int fflush() override { return 13; }
    // Both arguments go into the result, so a dropped or swapped one changes it: offset 4 with
    // SEEK_END, which is 2, gives 42.
    int fseek(int offset, int whence) override { return offset * 10 + whence; }
    int fclose() override {
        closed = true;
        return 15;
    }
    int getStreamPos() const override { return 16; }

    std::vector<Call> calls;
    std::vector<std::string> lines;
    bool closed = false;
};

// The writer is stored as a function, so one loop can run methods with different argument types.
struct WriterCase {
    const char* what;
    std::function<void(LVRUTLBinaryOutputStream&)> write;
    const char* bytes;
};

TEST(BinaryOutputStream, EachTypedWriterMakesOneWriteOfItsImage) {
    // Narrow writers keep the low bits: 300 is 0x12C and leaves 2C, and 0x12345 leaves 2345,
    // stored as 45 23. The MID order puts the high half first with the bytes of each half swapped,
    // so 0A0B0C0D becomes 0B0A 0D0C.
    const WriterCase cases[] = {
        {"byte", [](auto& s) { s.writeByte(300); }, "2C"},
        {"int2 LSB", [](auto& s) { s.writeInt2LSB(-1); }, "FFFF"},
        {"int2 MSB", [](auto& s) { s.writeInt2MSB(4660); }, "1234"},
        {"unsigned int2 LSB", [](auto& s) { s.writeUnsignedInt2LSB(0x12345u); }, "4523"},
        {"int4 LSB", [](auto& s) { s.writeInt4LSB(0x0A0B0C0D); }, "0D0C0B0A"},
        {"int4 MSB", [](auto& s) { s.writeInt4MSB(0x0A0B0C0D); }, "0A0B0C0D"},
        {"int4 MID", [](auto& s) { s.writeInt4MID(0x0A0B0C0D); }, "0B0A0D0C"},
        {"int4 MID negative", [](auto& s) { s.writeInt4MID(-2); }, "FFFFFEFF"},
        // The order that stored files were written in: most significant byte first.
        {"unsigned int4 'LSB'", [](auto& s) { s.writeUnsignedInt4LSB(0x0A0B0C0Du); }, "0A0B0C0D"},
        {"IEEE8 LSB", [](auto& s) { s.writeIEEE8LSB(1.0); }, "000000000000F03F"},
        {"IEEE8 MSB", [](auto& s) { s.writeIEEE8MSB(1.0); }, "3FF0000000000000"},
        {"IEEE8 MSB negative zero", [](auto& s) { s.writeIEEE8MSB(-0.0); }, "0000000000000000"},
        {"IEEE8 LSB negative zero", [](auto& s) { s.writeIEEE8LSB(-0.0); }, "0000000000000000"},
        {"string", [](auto& s) { s.writeString("ab"); }, "6162"},
        {"empty string", [](auto& s) { s.writeString(""); }, ""},
        {"terminated", [](auto& s) { s.writeNullTerminatedString("ab"); }, "616200"},
        {"terminated empty", [](auto& s) { s.writeNullTerminatedString(""); }, "00"},
        {"terminated std::string with a NUL inside",
         [](auto& s) { s.writeNullTerminatedString(std::string("a\0b", 3)); }, "61006200"},
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingStream target;
        LVRUTLBinaryOutputStream stream(&target);
        c.write(stream);
        // One call is required even for the empty string, which makes a write of no bytes, and for
        // terminated strings, whose NUL must travel in the same write as the text.
        ASSERT_EQ(target.calls.size(), 1u);
        EXPECT_EQ(target.calls[0].size, 1u);
        EXPECT_EQ(Hex(target.calls[0].bytes), c.bytes);
    }
}

// The in-memory target returns the bytes written, so the terminator counts: "" gives 1 when
// terminated and 0 when not.
TEST(BinaryOutputStream, StringWritersReturnTheTargetsResult) {
    LVRUTLInMemoryOutputStream memory;
    LVRUTLBinaryOutputStream stream(&memory);
    EXPECT_EQ(stream.writeNullTerminatedString(""), 1);
    EXPECT_EQ(stream.writeString(""), 0);
    EXPECT_EQ(stream.writeString("abc"), 3);
    EXPECT_EQ(stream.writeNullTerminatedString(std::string("x")), 2);
}

TEST(BinaryOutputStream, StreamOperationsPassThrough) {
    RecordingStream target;
    LVRUTLBinaryOutputStream stream(&target);
    EXPECT_TRUE(stream.isOpen());
    EXPECT_EQ(stream.fwrite("abcd", 2, 2), 1004);
    EXPECT_EQ(target.calls.back().size, 2u);
    EXPECT_EQ(stream.putline("line"), 11);
    EXPECT_EQ(target.lines, std::vector<std::string>{"line"});
    EXPECT_EQ(stream.endl(), 12);
    EXPECT_EQ(stream.fflush(), 13);
    EXPECT_EQ(stream.fseek(4, SEEK_END), 42);
    EXPECT_EQ(stream.getStreamPos(), 16);
    EXPECT_EQ(stream.fclose(), 15);
    EXPECT_FALSE(stream.isOpen());
}

TEST(BinaryOutputStream, PositionsFollowAnInMemoryTarget) {
    LVRUTLInMemoryOutputStream memory;
    LVRUTLBinaryOutputStream stream(&memory);
    stream.writeInt4LSB(7);
    stream.writeIEEE8MSB(2.0);
    // Four bytes of integer and eight of double.
    EXPECT_EQ(stream.getStreamPos(), 12);
    EXPECT_EQ(memory.getStreamLength(), 12u);
    EXPECT_EQ(stream.fseek(0, SEEK_SET), 0);
    stream.writeByte(9);
    // The byte written after seeking to the start replaces the 07 of the first integer and leaves
    // the three bytes after it.
    EXPECT_EQ(Hex(memory.getStreamChars(), 4), "09000000");
}

// Copying and assigning share the target pointer, so the writes through copy and assigned both
// reach the same target. All three wrappers are destroyed at the end of the inner block, and the
// target must still be open.
TEST(BinaryOutputStream, NeitherCopyNorDestructionTouchesTheTarget) {
    RecordingStream target;
    {
        LVRUTLBinaryOutputStream stream(&target);
        LVRUTLBinaryOutputStream copy(stream);
        copy.writeByte(1);
        LVRUTLBinaryOutputStream assigned(nullptr);
        assigned = copy;
        assigned.writeByte(2);
    }
    EXPECT_FALSE(target.closed);
    EXPECT_EQ(target.calls.size(), 2u);
}

// Without a target, closing returns 0 and the position is 0, so neither call may dereference the
// pointer.
TEST(BinaryOutputStream, ANullTargetIsClosed) {
    LVRUTLBinaryOutputStream stream(nullptr);
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.fclose(), 0);
    EXPECT_EQ(stream.getStreamPos(), 0);
}

}  // namespace
