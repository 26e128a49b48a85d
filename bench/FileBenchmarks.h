// The file family: CompareFilesBinary of two equal files in the page cache beside cmp -s on the
// same pair in the same run, and beside the same 1024-byte block loop over stdio's own buffer;
// then the pair made to differ in its first byte, to show what stopping early buys. The files
// (1 GiB each, less when the disk is short of space) are made at the first such benchmark, next to
// the program, and removed when it ends. Run on the main thread.
#pragma once

#include <ostream>

namespace lvrbench {

class FigureTable;

// Counters that the benchmarks set and the table reads.
constexpr const char* kPerCompareCounter = "per_compare";  // seconds per comparison
constexpr const char* kFileMiBCounter = "file_MiB";        // the size of each file of the pair

// Registers the benchmarks and their table printer.
void RegisterFileBenchmarks();
void PrintFileTable(const FigureTable& table, std::ostream& out);

}  // namespace lvrbench
