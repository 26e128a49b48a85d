// The formulas that the benchmarks measure, each written for this library, for each peer that
// can express it, and as plain compiled C++ (the floor). A constant table that lives for the
// whole program; safe to read from any thread.
#pragma once

#include "BenchRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace lvrbench {

struct BenchFormula {
    const char* id;         // E1 ... L1, the name in the benchmarks and the table
    const char* text;       // in this library's expression language
    const char* muparser;   // null when muparser cannot express it
    const char* muparserx;  // null when muparserx cannot express it
    const char* exprtk;     // null when exprtk cannot express it
    const char* tinyexpr;   // null when tinyexpr cannot express it (max is the engine's)
    // The compiled formula: exactly one of the two is set, which also says whether the formula
    // yields a real or a text. The text one builds its result in buffer.
    double (*compiled)(const BenchRecord& record);
    std::string_view (*compiledText)(const BenchRecord& record, std::string* buffer);
    // The numeric formula as a compiled loop over columns of a, b and c; null for text.
    void (*compiledColumns)(const double* a, const double* b, const double* c, std::size_t n,
                            double* out);

    bool IsText() const { return compiledText != nullptr; }
};

// E1-E5, S1, L1 in that order.
const std::vector<BenchFormula>& BenchFormulas();

}  // namespace lvrbench
