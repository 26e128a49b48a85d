/*
 * Checks the 1-based string list and its QuickSort with a caller's comparator. ListOf and ItemsOf
 * convert between the list and a vector of standard strings, so that expected contents can be
 * written as plain literals and compared as a whole. The comparators take pointers to two items
 * and answer below, at or above zero. Together the sort tests cover order, stability, agreement
 * with std::sort and survival of a comparator that contradicts itself.
 */
#include "LVRUTLCommon/platform/ZURListValZURUnicodeString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

ZURListValZURUnicodeString ListOf(const std::vector<std::string>& items) {
    ZURListValZURUnicodeString list;
    for (const std::string& item : items)
        list.Append(ZURUnicodeString(item.c_str()));
    return list;
}

std::vector<std::string> ItemsOf(const ZURListValZURUnicodeString& list) {
    std::vector<std::string> items;
    // Runs from 1 up to and including Size(), since the list has no item 0.
    for (int i = 1; i <= list.Size(); ++i)
        items.emplace_back(list[i].ConvertToChar());
    return items;
}

int ByteOrder(const ZURUnicodeString* a, const ZURUnicodeString* b) {
    return a->SortCompare(*b);
}

int ReverseByteOrder(const ZURUnicodeString* a, const ZURUnicodeString* b) {
    // The swapped operands turn the order round while equal strings stay equal.
    return b->SortCompare(*a);
}

// Only the first character counts, so items with the same first character compare equal.
int ByFirstCharacter(const ZURUnicodeString* a, const ZURUnicodeString* b) {
    // Goes through unsigned char because plain char may be signed, which would place bytes from
    // 0x80 up before the ASCII letters.
    return int(static_cast<unsigned char>(char((*a)[0]))) -
           int(static_cast<unsigned char>(char((*b)[0])));
}

// Answers at random: no consistent order at all.
int Coin(const ZURUnicodeString*, const ZURUnicodeString*) {
    // Static, so the sequence runs on across calls and each round sees other answers, while the
    // fixed seed repeats the same sequence in each run.
    static std::mt19937 generator(20240305u);
    return (generator() & 1u) != 0 ? -1 : 1;
}

TEST(ZURListValZURUnicodeString, IndexesFromOne) {
    ZURListValZURUnicodeString list;
    EXPECT_EQ(list.Size(), 0);
    list.Append("first");
    list.Append("second");
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(list[1], "first");
    EXPECT_EQ(list[2], "second");

    list[2] = "changed";
    // Reads through the const overload of operator[], which must see the change made through the
    // other one.
    const ZURListValZURUnicodeString& view = list;
    EXPECT_EQ(view[2], "changed");

    ZURListValZURUnicodeString copy = list;
    copy[1] = "copy";
    EXPECT_EQ(list[1], "first") << "a copy owns its strings";
}

TEST(ZURListValZURUnicodeString, QuickSortOrdersWithTheComparator) {
    struct Case {
        const char* name;
        ZURListValZURUnicodeString::Comparator compare;
        std::vector<std::string> items;
        std::vector<std::string> sorted;
    };
    // In byte order "B" (0x42) comes before "a" (0x61) and 0xE9 comes last. The last case demands
    // a stable sort: b2, b1 and b3 compare equal and must leave in the order they came.
    const Case cases[] = {
        {"empty", ByteOrder, {}, {}},
        {"one", ByteOrder, {"x"}, {"x"}},
        {"bytes", ByteOrder, {"b", "a", "B", "", "ab", "\xE9"}, {"", "B", "a", "ab", "b", "\xE9"}},
        {"reverse", ReverseByteOrder, {"b", "c", "a"}, {"c", "b", "a"}},
        {"already sorted", ByteOrder, {"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"}},
        {"duplicates", ByteOrder, {"m", "a", "m", "a", "z"}, {"a", "a", "m", "m", "z"}},
        {"equal items keep their order",
         ByFirstCharacter,
         {"b2", "a1", "b1", "a2", "c1", "a3", "b3"},
         {"a1", "a2", "a3", "b2", "b1", "b3", "c1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZURListValZURUnicodeString list = ListOf(c.items);
        list.QuickSort(c.compare);
        EXPECT_EQ(ItemsOf(list), c.sorted);
    }
}

TEST(ZURListValZURUnicodeString, QuickSortSortsLongListsLikeTheStandardSort) {
    std::mt19937 generator(7u);
    // With at most 100 different values, the list of 1000 must contain duplicates. Numbers sort as
    // text here, "10" before "9", on both sides of the comparison.
    for (std::size_t size : {2u, 7u, 8u, 9u, 33u, 1000u}) {
        SCOPED_TRACE(size);
        std::vector<std::string> items;
        for (std::size_t i = 0; i < size; ++i)
            items.push_back(std::to_string(generator() % 100u));
        ZURListValZURUnicodeString list = ListOf(items);
        list.QuickSort(ByteOrder);
        std::sort(items.begin(), items.end());
        EXPECT_EQ(ItemsOf(list), items);
    }
}

// A comparator that is no order at all is a caller bug, but must not be able to corrupt memory:
// the list afterwards holds exactly the items it held before.
TEST(ZURListValZURUnicodeString, QuickSortWithAnInconsistentComparatorKeepsTheItems) {
    std::vector<std::string> items;
    for (int i = 0; i < 200; ++i)
        items.push_back("item number " + std::to_string(i));
    for (int round = 0; round < 50; ++round) {
        ZURListValZURUnicodeString list = ListOf(items);
        list.QuickSort(Coin);
        std::vector<std::string> after = ItemsOf(list);
        // The resulting order means nothing, so both sides are sorted; equality then shows that no
        // item was lost, doubled or damaged.
        std::sort(after.begin(), after.end());
        std::vector<std::string> expected = items;
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(after, expected) << "round " << round;
    }
}

}  // namespace
