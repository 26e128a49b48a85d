// The file family's table: per pair of files the time of each comparison and the ratios of the
// library to cmp and to the loop over stdio's own buffer.
#include "FileBenchmarks.h"

#include "FigureTable.h"

#include <string>

namespace lvrbench {
namespace {

// The first string is the part of the benchmark name that picks the pair, the second the label of
// its row.
constexpr const char* kPairs[][2] = {
    {"equal", "equal files"},
    {"first_byte", "first byte differs"},
};

// Must stay in step with the names built in RegisterFileBenchmarks; otherwise the lookup fails and
// the cell stays empty.
std::string Name(const char* pair, const char* contender) {
    return std::string("files/compare_binary/") + pair + "/" + contender;
}

// Milliseconds per comparison.
std::string Cell(const FigureTable& table, const std::string& name) {
    const FigureTable::Figure* figure = table.Find(name);
    if (figure == nullptr)
        return kEmptyCell;
    // The counter is in seconds, so 0.25 is shown as "250.000".
    return Fixed(figure->Counter(kPerCompareCounter) * 1e3, 3);
}

}  // namespace

void PrintFileTable(const FigureTable& table, std::ostream& out) {
    if (!table.HasRunWithPrefix("files/compare_binary/"))
        return;
    // Both files of the pair keep one size throughout the run, so a single benchmark's counter can
    // serve the whole heading.
    const FigureTable::Figure* library = table.Find(Name("equal", "LVRUTLCommon"));
    const double mib = library != nullptr ? library->Counter(kFileMiBCounter) : 0.0;
    // 1024 MiB is the full size; a smaller one, such as 512, adds the note on disk space. The test
    // for more than 0 keeps the note away when the size is not known.
    out << "\nCompareFilesBinary, ms per comparison of two files of " << Fixed(mib, 0)
        << " MiB in the page cache" << (mib > 0.0 && mib < 1024.0 ? " (disk space was short)" : "")
        << "\n\n";
    out << "| pair | LVRUTLCommon | stdio's own buffer | cmp -s | LVRUTLCommon / cmp | "
           "LVRUTLCommon / stdio's own buffer |\n|---|---|---|---|---|---|\n";
    // Each ratio divides the library's time by the other's, so 0.50 means half the time.
    for (const auto& [pair, label] : kPairs) {
        out << "| " << label << " | " << Cell(table, Name(pair, "LVRUTLCommon")) << " | "
            << Cell(table, Name(pair, "stdio-buffer")) << " | " << Cell(table, Name(pair, "cmp"))
            << " | "
            << RatioCell(table, Name(pair, "LVRUTLCommon"), Name(pair, "cmp"), kPerCompareCounter)
            << " | "
            << RatioCell(table, Name(pair, "LVRUTLCommon"), Name(pair, "stdio-buffer"),
                         kPerCompareCounter)
            << " |\n";
    }
}

}  // namespace lvrbench
