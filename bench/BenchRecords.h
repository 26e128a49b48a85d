// The records that every engine evaluates: 1024 rows of three reals and a hole name, made once by
// a fixed generator so that every run and every engine sees the same data. The table is built on
// first use, lives until the program ends and is only read; one thread.
#pragma once

#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <cstddef>
#include <vector>

namespace lvrbench {

struct BenchRecord {
    double a;
    double b;
    double c;
    ZURUnicodeString name;  // a drill-hole name such as MB-DDH-0421
};

constexpr std::size_t kBenchRecordCount = 1024;

// Every value of a and b lies in [0.1, 50), of c in [0.1, 100): no formula of the set divides by
// zero or leaves a function's domain.
const std::vector<BenchRecord>& BenchRecords();

}  // namespace lvrbench
