#include "LVRUTLCommon/platform/ZURListValZURUnicodeString.h"

#include <algorithm>
#include <cassert>

const ZURUnicodeString& ZURListValZURUnicodeString::operator[](int i) const {
    assert(i >= 1 && i <= Size() && "list index runs from 1 to Size()");
    return items_[static_cast<std::size_t>(i - 1)];
}

ZURUnicodeString& ZURListValZURUnicodeString::operator[](int i) {
    assert(i >= 1 && i <= Size() && "list index runs from 1 to Size()");
    return items_[static_cast<std::size_t>(i - 1)];
}

void ZURListValZURUnicodeString::QuickSort(Comparator compare) {
    // A merge sort stays inside the range whatever the comparator answers.
    std::stable_sort(items_.begin(), items_.end(),
                     [compare](const ZURUnicodeString& a, const ZURUnicodeString& b) {
                         return compare(&a, &b) < 0;
                     });
}
