#include "LVRUTLCommon/platform/ZURListValZURUnicodeString.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace {

// Merges the sorted runs [low, middle) and [middle, high) of from into the same places of to. On a
// tie the item of the first run goes first, which keeps the sort stable.
void MergeRuns(std::vector<ZURUnicodeString>& from, std::size_t low, std::size_t middle,
               std::size_t high, std::vector<ZURUnicodeString>& to,
               ZURListValZURUnicodeString::Comparator compare) {
    std::size_t left = low;
    std::size_t right = middle;
    std::size_t out = low;
    while (left < middle && right < high) {
        const bool right_first = compare(&from[right], &from[left]) < 0;
        to[out++] = std::move(from[right_first ? right++ : left++]);
    }
    while (left < middle)
        to[out++] = std::move(from[left++]);
    while (right < high)
        to[out++] = std::move(from[right++]);
}

}  // namespace

const ZURUnicodeString& ZURListValZURUnicodeString::operator[](int i) const {
    assert(i >= 1 && i <= Size() && "list index runs from 1 to Size()");
    return items_[static_cast<std::size_t>(i - 1)];
}

ZURUnicodeString& ZURListValZURUnicodeString::operator[](int i) {
    assert(i >= 1 && i <= Size() && "list index runs from 1 to Size()");
    return items_[static_cast<std::size_t>(i - 1)];
}

void ZURListValZURUnicodeString::QuickSort(Comparator compare) {
    // A bottom-up merge sort of our own: std::stable_sort may run outside the range when the
    // comparator is not a consistent order, while here every step is bounded by the runs alone.
    const std::size_t count = items_.size();
    std::vector<ZURUnicodeString> merged(count);
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t low = 0; low < count; low += 2 * width) {
            const std::size_t middle = std::min(low + width, count);
            const std::size_t high = std::min(low + 2 * width, count);
            MergeRuns(items_, low, middle, high, merged, compare);
        }
        items_.swap(merged);
    }
}
