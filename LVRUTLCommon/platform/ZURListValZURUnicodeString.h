// ZURListValZURUnicodeString: a growable list of strings, indexed from 1 to Size(). A value type
// that owns its strings; one list is used by one thread at a time.
#pragma once

#include <vector>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API ZURListValZURUnicodeString {
public:
    // Negative, 0 or positive as a orders before, with or after b.
    using Comparator = int (*)(const ZURUnicodeString* a, const ZURUnicodeString* b);

    void Append(const ZURUnicodeString& s) { items_.push_back(s); }
    int Size() const { return static_cast<int>(items_.size()); }

    // The item at i, from 1 to Size(); any other index is a caller bug.
    const ZURUnicodeString& operator[](int i) const;
    ZURUnicodeString& operator[](int i);

    // Sorts ascending in place. Items that compare equal keep their order, and a comparator that
    // is not a consistent order gives some permutation of the items, never a fault.
    void QuickSort(Comparator compare);

private:
    std::vector<ZURUnicodeString> items_;
};
