/*
 * Exercises a container that maps string keys to typed values and reports each outcome as a
 * status. Values written under a key are read back through an out-parameter of the matching kind;
 * a missing key and a value of another kind give different statuses and leave the output alone.
 * Raw buffers differ from the rest: the container copies the bytes in and then lends out a pointer
 * to its own copy. The last test covers copying and moving the whole container.
 */
#include "LVRUTLCommon/platform/CSIParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using CSI::Parameters;

TEST(CSIParameters, ReadsEachKindBackExactlyAsWritten) {
    Parameters p;
    EXPECT_EQ(p.WriteBool("b", true), Parameters::kFound);
    // Written as a subtraction because 2147483648 does not fit an int, so negating it would not
    // give an int literal.
    EXPECT_EQ(p.WriteInt32("i", -2147483647 - 1), Parameters::kFound);
    EXPECT_EQ(p.WriteUint64("u", 18446744073709551615ULL), Parameters::kFound);
    EXPECT_EQ(p.WriteDouble("d", -0.1), Parameters::kFound);
    // The explicit length keeps the zero byte inside the string; taken as a plain C string, it
    // would end after the a.
    EXPECT_EQ(p.WriteString("s", ZURUnicodeString("a\0b", 3)), Parameters::kFound);
    EXPECT_EQ(p.WriteBoolArray("ba", {true, false}), Parameters::kFound);
    EXPECT_EQ(p.WriteInt32Array("ia", {1, -2}), Parameters::kFound);
    EXPECT_EQ(p.WriteDoubleArray("da", {}), Parameters::kFound);
    EXPECT_EQ(p.WriteStringArray("sa", {"x", ""}), Parameters::kFound);

    bool b = false;
    int i = 0;
    unsigned long long u = 0;
    double d = 0;
    ZURUnicodeString s;
    std::vector<bool> ba;
    std::vector<int> ia;
    std::vector<double> da = {9.0};  // replaced, not appended to
    // Longer than the two strings stored, so the read must also shrink the vector.
    std::vector<ZURUnicodeString> sa = {"old", "old", "old"};
    EXPECT_EQ(p.ReadBool("b", b), Parameters::kFound);
    EXPECT_EQ(p.ReadInt32("i", i), Parameters::kFound);
    EXPECT_EQ(p.ReadUint64("u", u), Parameters::kFound);
    EXPECT_EQ(p.ReadDouble("d", d), Parameters::kFound);
    EXPECT_EQ(p.ReadString("s", s), Parameters::kFound);
    EXPECT_EQ(p.ReadBoolArray("ba", ba), Parameters::kFound);
    EXPECT_EQ(p.ReadInt32Array("ia", ia), Parameters::kFound);
    EXPECT_EQ(p.ReadDoubleArray("da", da), Parameters::kFound);
    EXPECT_EQ(p.ReadStringArray("sa", sa), Parameters::kFound);
    EXPECT_TRUE(b);
    EXPECT_EQ(i, -2147483647 - 1);
    EXPECT_EQ(u, 18446744073709551615ULL);
    EXPECT_EQ(d, -0.1);
    EXPECT_EQ(s, ZURUnicodeString("a\0b", 3));
    EXPECT_EQ(ba, (std::vector<bool>{true, false}));
    EXPECT_EQ(ia, (std::vector<int>{1, -2}));
    EXPECT_TRUE(da.empty());
    EXPECT_EQ(sa, (std::vector<ZURUnicodeString>{"x", ""}));
}

// Kinds are exact, a missing key is not another kind, and neither touches the out-parameter.
TEST(CSIParameters, MissingKeyAndOtherKindLeaveTheOutputUntouched) {
    Parameters p;
    p.WriteInt32("count", 3);
    p.WriteDouble("depth", 2.5);
    p.WriteInt32Array("ids", {1});

    // 7 is stored under no key, so any write to the output would be noticed.
    int i = 7;
    EXPECT_EQ(p.ReadInt32("absent", i), Parameters::kMissingKey);
    EXPECT_EQ(p.ReadInt32("depth", i), Parameters::kOtherType);
    // An array of one element does not count as a single value, and below, a single value does not
    // count as an array.
    EXPECT_EQ(p.ReadInt32("ids", i), Parameters::kOtherType);
    EXPECT_EQ(i, 7);
    double d = 7;
    EXPECT_EQ(p.ReadDouble("count", d), Parameters::kOtherType);
    EXPECT_EQ(d, 7);
    unsigned long long u = 7;
    // The stored 3 would fit an unsigned 64-bit integer, but there is no conversion between kinds.
    EXPECT_EQ(p.ReadUint64("count", u), Parameters::kOtherType);
    EXPECT_EQ(u, 7U);
    std::vector<int> ia = {5};
    EXPECT_EQ(p.ReadInt32Array("count", ia), Parameters::kOtherType);
    EXPECT_EQ(ia, std::vector<int>{5});
    // A real address rather than null, so that a read which resets the pointer on failure would
    // show.
    const void* data = &i;
    unsigned long long size = 7;
    EXPECT_EQ(p.ReadBuffer("count", data, size), Parameters::kOtherType);
    EXPECT_EQ(p.ReadBuffer("Count", data, size), Parameters::kMissingKey);  // keys keep case
    EXPECT_EQ(data, &i);
    EXPECT_EQ(size, 7U);
}

// A key has one value across all kinds, not one per kind. After the second write the integer is
// gone, and asking for it reports another type rather than a missing key.
TEST(CSIParameters, AWriteReplacesTheKeysValueWhateverItsKind) {
    Parameters p;
    p.WriteInt32("k", 1);
    p.WriteString("k", "text");
    int i = 0;
    ZURUnicodeString s;
    EXPECT_EQ(p.ReadInt32("k", i), Parameters::kOtherType);
    EXPECT_EQ(p.ReadString("k", s), Parameters::kFound);
    EXPECT_EQ(s, "text");
}

// The buffer handed out is the container's own copy, the same at every read, and it outlives
// writes of other keys.
TEST(CSIParameters, LendsItsOwnCopyOfABuffer) {
    Parameters p;
    std::string bytes("\x00\xff\x7f", 3);
    EXPECT_EQ(p.WriteBuffer("blob", bytes.data(), bytes.size()), Parameters::kFound);
    // Changes the source after the write; had the container kept the caller's pointer, the bytes
    // read below would differ.
    bytes.assign("zzz");

    const void* first = nullptr;
    unsigned long long size = 0;
    ASSERT_EQ(p.ReadBuffer("blob", first, size), Parameters::kFound);
    // A hundred new keys make the container grow. The lent address must survive that, so the bytes
    // must not sit in storage that moves when entries are added.
    for (int k = 0; k < 100; ++k)
        p.WriteInt32(std::to_string(k).c_str(), k);
    const void* again = nullptr;
    ASSERT_EQ(p.ReadBuffer("blob", again, size), Parameters::kFound);
    EXPECT_EQ(first, again);
    // Has to stop the test on failure, because the comparison below reads three bytes through the
    // pointer.
    ASSERT_EQ(size, 3U);
    EXPECT_EQ(std::memcmp(first, "\x00\xff\x7f", 3), 0);
}

TEST(CSIParameters, EmptyBufferAndNullData) {
    Parameters p;
    EXPECT_EQ(p.WriteBuffer("empty", nullptr, 0), Parameters::kFound);
    // Starts as a non-null address, so the null asserted below must come from the read. An empty
    // buffer is found with a null pointer and size 0, so callers have to tell it from a missing
    // key by the status.
    const void* data = &p;
    unsigned long long size = 7;
    EXPECT_EQ(p.ReadBuffer("empty", data, size), Parameters::kFound);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0U);

    // No bytes behind a size above 0: nothing stored, the key's old value kept.
    EXPECT_EQ(p.WriteBuffer("empty", nullptr, 5), Parameters::kNoData);
    EXPECT_EQ(p.WriteBuffer("none", nullptr, 5), Parameters::kNoData);
    EXPECT_EQ(p.ReadBuffer("empty", data, size), Parameters::kFound);
    EXPECT_EQ(size, 0U);
    // The refused write must not create the key either, not even with an empty value.
    EXPECT_EQ(p.ReadBuffer("none", data, size), Parameters::kMissingKey);
}

TEST(CSIParameters, CopiesAreIndependentAndAMovedFromContainerIsEmpty) {
    Parameters original;
    original.WriteInt32("k", 1);
    // The copy is changed before the original is read, so shared storage would make the original
    // give 2.
    Parameters copy = original;
    copy.WriteInt32("k", 2);
    int i = 0;
    EXPECT_EQ(original.ReadInt32("k", i), Parameters::kFound);
    EXPECT_EQ(i, 1);

    Parameters moved = std::move(copy);
    EXPECT_EQ(moved.ReadInt32("k", i), Parameters::kFound);
    EXPECT_EQ(i, 2);
    // Standard containers in general promise just a valid, unspecified state after a move. This
    // test asks for more: the key must be gone.
    EXPECT_EQ(copy.ReadInt32("k", i), Parameters::kMissingKey);  // NOLINT: read after move
}

}  // namespace
