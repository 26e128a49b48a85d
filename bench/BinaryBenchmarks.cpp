/*
 * Measures how fast doubles move between memory and a scratch file in three ways: the library's
 * array call, one stdio call per item, and one bulk stdio call with the byte order converted in
 * memory. Reads use big-endian images and writes little-endian ones. A benchmark runs its pass
 * once untimed and checks the data before the timed loop repeats it. The values, the two files and
 * the bulk buffers are built on first use and shared by later runs, so every pass must start from
 * a rewound file.
 */
#include "BinaryBenchmarks.h"

#include "FigureTable.h"

#include "LVRUTLCommon/binary/LVRUTLBinaryFileIO.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace lvrbench {
namespace {

using IO = LVRUTLBinaryFileIO;

constexpr int kItems = 1 << 20;
constexpr std::size_t kItemBytes = 8;
// 1048576 items of 8 bytes make 8388608 bytes per pass.
constexpr std::size_t kFileBytes = kItems * kItemBytes;

// A fixed set of doubles, every 64th a negative zero so the zero rule has work to do.
const std::vector<double>& Values() {
    // The seed is constant, so runs of one build see the same values; 1048576 / 64 gives 16384
    // negative zeros among them.
    static const std::vector<double> values = [] {
        std::mt19937_64 random(13);
        std::uniform_real_distribution<double> real(-1e6, 1e6);
        std::vector<double> v(kItems);
        for (int i = 0; i < kItems; ++i) {
            v[static_cast<std::size_t>(i)] = i % 64 == 0 ? -0.0 : real(random);
        }
        return v;
    }();
    return values;
}

double Stored(double v) {
    // Negative zero compares equal to 0.0, so it comes out as positive zero; every other value
    // passes unchanged.
    return v == 0.0 ? 0.0 : v;
}

// The images one bulk pass makes, written with shifts so that they are right on any host: the
// compiler turns them into a plain store, or a store and a byte swap.
void ToMSB(double v, unsigned char* b) {
    std::uint64_t bits;
    const double stored = Stored(v);
    std::memcpy(&bits, &stored, sizeof bits);
    for (int k = 0; k < 8; ++k) {
        // The top byte goes first: 1.0 has the bits 0x3FF0000000000000 and becomes 3F F0 followed
        // by six zero bytes.
        b[k] = static_cast<unsigned char>(bits >> (56 - 8 * k));
    }
}

void ToLSB(double v, unsigned char* b) {
    std::uint64_t bits;
    const double stored = Stored(v);
    std::memcpy(&bits, &stored, sizeof bits);
    for (int k = 0; k < 8; ++k) {
        // The lowest byte goes first, so 1.0 becomes six zero bytes, then F0 3F.
        b[k] = static_cast<unsigned char>(bits >> (8 * k));
    }
}

double FromMSB(const unsigned char* b) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) {
        // Each step moves the earlier bytes up by eight bits, so after eight steps the first byte
        // read is the most significant.
        bits = bits << 8 | b[k];
    }
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The file the readers read: the MSB images of Values(), in the page cache after the first pass.
FILE* ReadFile() {
    // Written once for all the read variants. A failed tmpfile is kept as null, which
    // TransferBenchmark reports; a short write shows up there too, when the checking pass runs out
    // of data.
    static FILE* const file = [] {
        FILE* f = std::tmpfile();
        std::vector<unsigned char> bytes(kFileBytes);
        for (std::size_t i = 0; i < Values().size(); ++i) {
            ToMSB(Values()[i], &bytes[i * kItemBytes]);
        }
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fflush(f);
        }
        return f;
    }();
    return file;
}

// The file the writers overwrite, of the same size.
FILE* WriteFile() {
    // Empty at first: the untimed checking pass grows it to full size, so the timed passes
    // overwrite existing bytes.
    static FILE* const file = std::tmpfile();
    return file;
}

// One pass of each variant: transfers every item and answers whether all of them went.
using Pass = bool (*)(FILE* f, std::vector<double>& items);

bool ReadDoubleLibrary(FILE* f, std::vector<double>& out) {
    return IO::ReadDouble(out.data(), kItems, f) == kItems;
}

bool ReadDoublePerItem(FILE* f, std::vector<double>& out) {
    for (double& item : out) {
        unsigned char image[kItemBytes];
        if (std::fread(image, kItemBytes, 1, f) != 1) {
            return false;
        }
        item = FromMSB(image);
    }
    return true;
}

bool ReadDoubleBulk(FILE* f, std::vector<double>& out) {
    // Static, so the allocation falls in the first, untimed call and not in the measured passes.
    static std::vector<unsigned char> bytes(kFileBytes);
    if (std::fread(bytes.data(), 1, kFileBytes, f) != kFileBytes) {
        return false;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = FromMSB(&bytes[i * kItemBytes]);
    }
    return true;
}

bool WriteDouble2Library(FILE* f, std::vector<double>& in) {
    // The flush puts the bytes still in the stdio buffer into the measured time and lets a late
    // write error fail the pass. The other two writers flush for the same reason.
    return IO::WriteDouble2(in.data(), kItems, f) == kItems && std::fflush(f) == 0;
}

bool WriteDouble2PerItem(FILE* f, std::vector<double>& in) {
    for (const double item : in) {
        unsigned char image[kItemBytes];
        ToLSB(item, image);
        if (std::fwrite(image, kItemBytes, 1, f) != 1) {
            return false;
        }
    }
    return std::fflush(f) == 0;
}

bool WriteDouble2Bulk(FILE* f, std::vector<double>& in) {
    static std::vector<unsigned char> bytes(kFileBytes);
    for (std::size_t i = 0; i < in.size(); ++i) {
        ToLSB(in[i], &bytes[i * kItemBytes]);
    }
    return std::fwrite(bytes.data(), 1, kFileBytes, f) == kFileBytes && std::fflush(f) == 0;
}

// Whether what a pass left (in the items read, or in the file written) is the stored images.
bool ReadBack(FILE* f, const std::vector<double>& read, bool isWrite) {
    // A read pass is judged by its items, compared with the values after the zero rule. A write
    // pass is judged by reading the file back and sending those items through this same
    // comparison.
    if (!isWrite) {
        for (std::size_t i = 0; i < read.size(); ++i) {
            if (read[i] != Stored(Values()[i])) {
                return false;
            }
        }
        return true;
    }
    std::vector<double> back(kItems);
    std::rewind(f);
    return IO::ReadDouble2(back.data(), kItems, f) == kItems && ReadBack(f, back, false);
}

void TransferBenchmark(benchmark::State& state, Pass pass, bool isWrite) {
    FILE* f = isWrite ? WriteFile() : ReadFile();
    if (f == nullptr) {
        state.SkipWithError("no scratch file");
        return;
    }
    // A writer needs the real values as its input; a reader only needs room for kItems doubles,
    // which its pass overwrites.
    std::vector<double> items = isWrite ? Values() : std::vector<double>(kItems);
    std::rewind(f);
    if (!pass(f, items) || !ReadBack(f, items, isWrite)) {
        state.SkipWithError("the pass does not transfer the stored images");
        return;
    }
    for (auto _ : state) {
        // Without this a second read would start at the end of the file and fail, and a second
        // write would append and grow the file.
        std::rewind(f);
        if (!pass(f, items)) {
            state.SkipWithError("a transfer failed");
            break;
        }
        benchmark::DoNotOptimize(items.data());
    }
    // The rate is items times iterations over time, and kInvert turns it into seconds per item: a
    // pass of 4 ms gives 0.004 / 1048576, about 3.81e-9.
    state.counters[kPerItemCounter] = benchmark::Counter(
        kItems, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct Variant {
    const char* name;
    Pass pass;
};

struct Operation {
    const char* name;
    bool isWrite;
    // In the order of the table's columns: library, stdio, bulk. The table also looks these names
    // up for its ratios, so a renamed variant must be changed there as well.
    Variant variants[3];
};

const Operation kOperations[] = {
    {"ReadDouble",
     false,
     {{"library", ReadDoubleLibrary}, {"stdio", ReadDoublePerItem}, {"bulk", ReadDoubleBulk}}},
    {"WriteDouble2",
     true,
     {{"library", WriteDouble2Library},
      {"stdio", WriteDouble2PerItem},
      {"bulk", WriteDouble2Bulk}}},
};

void PrintBinaryTable(const FigureTable& table, std::ostream& out) {
    if (!table.HasRunWithPrefix("binary/")) {
        return;
    }
    out << "\nns per item, 1 M items of 8 bytes on a file in the page cache\n\n"
           "| operation | LVRUTLBinaryFileIO | stdio call per item | bulk + byte order "
           "(ceiling) | LVRUTLBinaryFileIO / ceiling | stdio per item / ceiling |\n"
           "|---|---|---|---|---|---|\n";
    for (const Operation& operation : kOperations) {
        const std::string prefix = "binary/" + std::string(operation.name) + "/";
        out << "| " << operation.name << " |";
        for (const Variant& variant : operation.variants) {
            const FigureTable::Figure* figure = table.Find(prefix + variant.name);
            // The counter is in seconds, hence the factor 1e9 for nanoseconds. A variant with no
            // figure, such as one the filter left out, gets the empty cell.
            out << ' '
                << (figure != nullptr ? Fixed(figure->Counter(kPerItemCounter) * 1e9, 2)
                                      : std::string(kEmptyCell))
                << " |";
        }
        // These are ratios of times, so 1.00 equals the bulk pass and a larger number is slower.
        out << ' ' << RatioCell(table, prefix + "library", prefix + "bulk", kPerItemCounter)
            << " | " << RatioCell(table, prefix + "stdio", prefix + "bulk", kPerItemCounter)
            << " |\n";
    }
}

}  // namespace

void RegisterBinaryBenchmarks() {
    AddTablePrinter(PrintBinaryTable);
    for (const Operation& operation : kOperations) {
        for (const Variant& variant : operation.variants) {
            const std::string name = "binary/" + std::string(operation.name) + "/" + variant.name;
            const Pass pass = variant.pass;
            const bool isWrite = operation.isWrite;
            // The lambda runs long after this loop has ended, so it captures its own copies of the
            // pass and the flag. Registering touches no file; the scratch files are created when a
            // benchmark first runs.
            benchmark::RegisterBenchmark(name.c_str(), [pass, isWrite](benchmark::State& state) {
                TransferBenchmark(state, pass, isWrite);
            })->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace lvrbench
