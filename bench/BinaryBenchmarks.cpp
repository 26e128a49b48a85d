/*
 * Times array reads and writes by a library of binary file functions against a ceiling that moves
 * the same bytes in one stdio call and converts them in a loop. A table of operations pairs a
 * library function with an Image struct that describes its bytes on file; registration turns each
 * row into benchmarks, which run later and share scratch files, one conversion buffer and a fixed
 * set of source items. Before a whole-array timing starts, both sides must give identical results,
 * or the benchmark is skipped with an error. The printer finds the figures by rebuilding the
 * registered names, so the two places must agree.
 */
#include "BinaryBenchmarks.h"

#include "FigureTable.h"

#include "LVRUTLCommon/binary/LVRUTLBinaryFileIO.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace lvrbench {
namespace {

using IO = LVRUTLBinaryFileIO;

// 1,048,576, which every count in kSmallCounts divides, so the small passes end exactly at the
// last item before they wrap.
constexpr int kItems = 1 << 20;
// The widest image, that of a double. It sizes the shared buffer, so an Image with a larger kBytes
// would overrun it.
constexpr std::size_t kMaxImageBytes = 8;
constexpr int kSmallCounts[] = {1, 2, 4, 8, 16};

// What the benchmarks move: reals from -1e6 to 1e6 with a negative zero every 64th, so that the
// zero rule has work to do, and integers over their whole range.
struct Items {
    std::vector<double> doubles;
    std::vector<int> ints;
};

// Built once from a fixed seed, so the readers' files and the writers' input hold the same items.
// Callers copy it, because a Pass takes its Items by non-const reference.
const Items& Source() {
    static const Items items = [] {
        std::mt19937_64 random(13);
        std::uniform_real_distribution<double> real(-1e6, 1e6);
        Items made{std::vector<double>(kItems), std::vector<int>(kItems)};
        for (std::size_t i = 0; i < made.doubles.size(); ++i) {
            made.doubles[i] = i % 64 == 0 ? -0.0 : real(random);
            // The low 32 bits of a draw, taken as signed, reach the negative ints too: 0xFFFFFFFF
            // becomes -1.
            made.ints[i] = static_cast<int>(static_cast<std::uint32_t>(random()));
        }
        return made;
    }();
    return items;
}

// All zeros, so that the array a reader does not touch compares equal on both sides in
// LibraryMatchesCeiling.
Items Blank() {
    return Items{std::vector<double>(kItems), std::vector<int>(kItems)};
}

// Choosing by item type lets one Pass signature serve doubles and ints. A T other than these two
// does not compile, since the else branch returns a vector of int.
template <typename T>
std::vector<T>& VectorOf(Items& items) {
    if constexpr (std::is_same_v<T, double>) {
        return items.doubles;
    } else {
        return items.ints;
    }
}

// Goes through memcpy because reading an object through a pointer to an unrelated type would be
// undefined behaviour.
template <typename To, typename From>
To BitCast(From from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// The ceiling's byte orders, for a little-endian host (the check before timing would see any
// other): the LSB images are plain copies, the MSB ones a byte swap, which the compiler emits as
// one instruction.
std::uint64_t Swapped(std::uint64_t v) {
    return __builtin_bswap64(v);
}

std::uint32_t Swapped(std::uint32_t v) {
    return __builtin_bswap32(v);
}

template <typename U>
U LoadLSB(const unsigned char* b) {
    U bits;
    std::memcpy(&bits, b, sizeof bits);
    return bits;
}

// For example, the bytes 3F F0 00 00 00 00 00 00 load as 0x000000000000F03F and swap to
// 0x3FF0000000000000, the bits of 1.0.
template <typename U>
U LoadMSB(const unsigned char* b) {
    return Swapped(LoadLSB<U>(b));
}

template <typename U>
void StoreLSB(U bits, unsigned char* b) {
    std::memcpy(b, &bits, sizeof bits);
}

template <typename U>
void StoreMSB(U bits, unsigned char* b) {
    StoreLSB(Swapped(bits), b);
}

// -0.0 compares equal to 0.0 and so comes out as 0.0; other values, NaN included, pass through.
// Without it the sign bit of the negative zeros in Source() would reach the image as a byte 0x80.
double ZeroRule(double v) {
    return v == 0.0 ? 0.0 : v;
}

// The file images of the ten functions as the ceiling converts them: Get reads an item from its
// image, Put writes the image of an item (singles through the hardware conversions, which the
// default floating-point environment makes exact).
struct MsbDouble {
    using Item = double;
    static constexpr std::size_t kBytes = 8;
    static double Get(const unsigned char* b) { return BitCast<double>(LoadMSB<std::uint64_t>(b)); }
    static void Put(double v, unsigned char* b) {
        StoreMSB(BitCast<std::uint64_t>(ZeroRule(v)), b);
    }
};

struct LsbDouble {
    using Item = double;
    static constexpr std::size_t kBytes = 8;
    static double Get(const unsigned char* b) { return BitCast<double>(LoadLSB<std::uint64_t>(b)); }
    static void Put(double v, unsigned char* b) {
        StoreLSB(BitCast<std::uint64_t>(ZeroRule(v)), b);
    }
};

struct MsbSingle {
    using Item = double;
    static constexpr std::size_t kBytes = 4;
    static double Get(const unsigned char* b) {
        return static_cast<double>(BitCast<float>(LoadMSB<std::uint32_t>(b)));
    }
    // Narrows before testing for zero, because a tiny double can become zero only then: -1e-60
    // turns into -0.0f, which must also be stored as four zero bytes.
    static void Put(double v, unsigned char* b) {
        const float single = static_cast<float>(v);
        StoreMSB(single == 0.0f ? 0 : BitCast<std::uint32_t>(single), b);
    }
};

struct MsbInt {
    using Item = int;
    static constexpr std::size_t kBytes = 4;
    static int Get(const unsigned char* b) { return static_cast<int>(LoadMSB<std::uint32_t>(b)); }
    static void Put(int v, unsigned char* b) { StoreMSB(static_cast<std::uint32_t>(v), b); }
};

struct LsbInt {
    using Item = int;
    static constexpr std::size_t kBytes = 4;
    static int Get(const unsigned char* b) { return static_cast<int>(LoadLSB<std::uint32_t>(b)); }
    static void Put(int v, unsigned char* b) { StoreLSB(static_cast<std::uint32_t>(v), b); }
};

// One transfer of the first count items: true when all of them went.
using Pass = bool (*)(FILE* f, Items& items, int count);

// The function is a template argument, so each one gets a LibraryPass of its own behind the common
// Pass signature. A returned number other than count is a failure.
template <typename T, int (*Function)(T*, int, FILE*)>
bool LibraryPass(FILE* f, Items& items, int count) {
    return Function(VectorOf<T>(items).data(), count, f) == count;
}

// The ceiling's bytes; after a BulkWrite they hold the images it wrote.
std::vector<unsigned char>& BulkBytes() {
    // Allocated on first use, which the check before timing brings about, so no timed pass pays
    // for it. BulkRead uses the same buffer and replaces the images a BulkWrite left.
    static std::vector<unsigned char> bytes(kItems * kMaxImageBytes);
    return bytes;
}

// A short read returns before any conversion and leaves items as they were.
template <typename Image>
bool BulkRead(FILE* f, Items& items, int count) {
    std::vector<unsigned char>& bytes = BulkBytes();
    const std::size_t size = static_cast<std::size_t>(count) * Image::kBytes;
    if (std::fread(bytes.data(), 1, size, f) != size) {
        return false;
    }
    std::vector<typename Image::Item>& out = VectorOf<typename Image::Item>(items);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        out[i] = Image::Get(&bytes[i * Image::kBytes]);
    }
    return true;
}

// Converts everything first and then writes once. It does not flush, so a caller that needs the
// bytes in the file must do so.
template <typename Image>
bool BulkWrite(FILE* f, Items& items, int count) {
    std::vector<unsigned char>& bytes = BulkBytes();
    const std::vector<typename Image::Item>& in = VectorOf<typename Image::Item>(items);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        Image::Put(in[i], &bytes[i * Image::kBytes]);
    }
    const std::size_t size = static_cast<std::size_t>(count) * Image::kBytes;
    return std::fwrite(bytes.data(), 1, size, f) == size;
}

// One row per library function. The library and bulk passes go in the same direction and are timed
// against each other.
struct Operation {
    const char* name;
    bool isWrite;
    std::size_t imageBytes;
    Pass library;
    Pass bulk;
    Pass makeImages;  // the ceiling's writer of the same images: makes the file a reader reads
};

// Taking Item from Image ties the conversion to the function's element type: MsbInt with a
// function over doubles does not compile. The file to read comes from BulkWrite, so it does not
// depend on the library's own writers.
template <typename Image, int (*Function)(typename Image::Item*, int, FILE*)>
constexpr Operation Reader(const char* name) {
    return {name,
            false,
            Image::kBytes,
            LibraryPass<typename Image::Item, Function>,
            BulkRead<Image>,
            BulkWrite<Image>};
}

template <typename Image, int (*Function)(typename Image::Item*, int, FILE*)>
constexpr Operation Writer(const char* name) {
    return {name,
            true,
            Image::kBytes,
            LibraryPass<typename Image::Item, Function>,
            BulkWrite<Image>,
            BulkWrite<Image>};
}

// The order here is the order of the table rows, and the names become part of the benchmark names.
const Operation kOperations[] = {
    Reader<MsbDouble, IO::ReadDouble>("ReadDouble"),
    Reader<LsbDouble, IO::ReadDouble2>("ReadDouble2"),
    Reader<MsbSingle, IO::ReadSingle>("ReadSingle"),
    Reader<MsbInt, IO::ReadInt>("ReadInt"),
    Reader<LsbInt, IO::ReadInt2>("ReadInt2"),
    Writer<MsbDouble, IO::WriteDouble>("WriteDouble"),
    Writer<LsbDouble, IO::WriteDouble2>("WriteDouble2"),
    Writer<MsbSingle, IO::WriteSingle>("WriteSingle"),
    Writer<MsbInt, IO::WriteInt>("WriteInt"),
    Writer<LsbInt, IO::WriteInt2>("WriteInt2"),
};

// The file a reader reads: the images of Source(), in the page cache after the first pass; null
// when no scratch file could be made.
FILE* ReadFile(const Operation& operation) {
    // One file per reader, since their images differ in width or byte order; it stays open for
    // later calls. A failed attempt leaves null in the map, so the next call tries again.
    static std::map<std::string, FILE*> files;
    FILE*& file = files[operation.name];
    if (file == nullptr) {
        file = std::tmpfile();
        Items items = Source();
        // The flush makes a failed write show up here and not as a short read later.
        if (file != nullptr && (!operation.makeImages(file, items, kItems) || std::fflush(file))) {
            std::fclose(file);
            file = nullptr;
        }
    }
    return file;
}

// The file the writers overwrite.
FILE* WriteFile() {
    // Shared by the writers and made once; if that fails, they are all skipped. A 4-byte writer
    // that follows an 8-byte one leaves old bytes in the second half, which the check does not
    // read.
    static FILE* const file = std::tmpfile();
    return file;
}

// Whether the library's pass leaves what the ceiling's does: the same items read, bit for bit, or
// the same bytes written.
bool LibraryMatchesCeiling(const Operation& operation, FILE* f) {
    if (!operation.isWrite) {
        Items library = Blank();
        Items bulk = Blank();
        std::rewind(f);
        const bool read = operation.library(f, library, kItems);
        std::rewind(f);
        // memcmp compares bits, where == would take -0.0 for 0.0 and reject two identical NaNs.
        return read && operation.bulk(f, bulk, kItems) &&
               std::memcmp(library.doubles.data(), bulk.doubles.data(),
                           library.doubles.size() * sizeof(double)) == 0 &&
               library.ints == bulk.ints;
    }
    Items items = Source();
    std::rewind(f);
    if (!operation.library(f, items, kItems) || std::fflush(f) != 0) {
        return false;
    }
    std::vector<unsigned char> written(kItems * operation.imageBytes);
    std::rewind(f);
    if (std::fread(written.data(), 1, written.size(), f) != written.size()) {
        return false;
    }
    // The scratch file merely gives BulkWrite somewhere to write. The comparison uses the images
    // left in BulkBytes, so the file can be closed first, but no other bulk pass may come in
    // between.
    FILE* scratch = std::tmpfile();
    const bool made = scratch != nullptr && operation.bulk(scratch, items, kItems);
    if (scratch != nullptr) {
        std::fclose(scratch);
    }
    return made && std::memcmp(written.data(), BulkBytes().data(), written.size()) == 0;
}

// 1 M items per pass; the writers' passes end with fflush, so their bytes reach the kernel.
void WholeBenchmark(benchmark::State& state, const Operation& operation, Pass pass) {
    FILE* f = operation.isWrite ? WriteFile() : ReadFile(operation);
    if (f == nullptr) {
        state.SkipWithError("no scratch file");
        return;
    }
    // Kept outside the timed loop. It also runs through the file once, so the first timed pass
    // does not start cold.
    if (!LibraryMatchesCeiling(operation, f)) {
        state.SkipWithError("the library and the ceiling do not transfer the same images");
        return;
    }
    Items items = operation.isWrite ? Source() : Blank();
    for (auto _ : state) {
        // Without this a reader would meet the end of the file on its second pass and a writer
        // would make the file grow.
        std::rewind(f);
        if (!pass(f, items, kItems) || (operation.isWrite && std::fflush(f) != 0)) {
            state.SkipWithError("a transfer failed");
            break;
        }
        benchmark::DoNotOptimize(items.doubles.data());
        benchmark::DoNotOptimize(items.ints.data());
    }
    // Rate over all iterations, then inverted, gives seconds per item: a pass of 2.097152 ms over
    // 1,048,576 items yields 2e-9.
    state.counters[kPerItemCounter] = benchmark::Counter(
        kItems, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// count items per call, one call after the other along the file, back to its start only when
// the next call would pass 1 M items.
void SmallBenchmark(benchmark::State& state, const Operation& operation, int count) {
    FILE* f = operation.isWrite ? WriteFile() : ReadFile(operation);
    if (f == nullptr) {
        state.SkipWithError("no scratch file");
        return;
    }
    Items items = operation.isWrite ? Source() : Blank();
    // The stream is shared with other benchmarks and may stand anywhere.
    std::rewind(f);
    int along = 0;
    for (auto _ : state) {
        // With count 16 the last call starts at 1,048,560 and the next one rewinds, so the rewind
        // costs one call in 65,536. A reader never runs past the images.
        if (along > kItems - count) {
            std::rewind(f);
            along = 0;
        }
        // Uses the first count items each time while the file position moves on. Writers are not
        // flushed here, so a call often ends in stdio's buffer.
        if (!operation.library(f, items, count)) {
            state.SkipWithError("a transfer failed");
            break;
        }
        along += count;
        benchmark::DoNotOptimize(items.doubles.data());
        benchmark::DoNotOptimize(items.ints.data());
    }
    state.counters[kPerCallCounter] = benchmark::Counter(
        1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Counters are in seconds, so 2e-9 prints as 2.00. A benchmark that was filtered out or failed
// gives the empty cell.
std::string NanosecondsCell(const FigureTable& table, const std::string& name,
                            const char* counter) {
    const FigureTable::Figure* figure = table.Find(name);
    return figure != nullptr ? Fixed(figure->Counter(counter) * 1e9, 2) : std::string(kEmptyCell);
}

// Prints nothing when the filter left out the whole family. A ratio above 1 means the library is
// slower than the ceiling.
void PrintBinaryTables(const FigureTable& table, std::ostream& out) {
    if (!table.HasRunWithPrefix("binary/")) {
        return;
    }
    out << "\nns per item, 1 M items on a file in the page cache\n\n"
           "| function | LVRUTLBinaryFileIO | bulk + conversion (ceiling) | "
           "LVRUTLBinaryFileIO / ceiling |\n"
           "|---|---|---|---|\n";
    for (const Operation& operation : kOperations) {
        const std::string prefix = "binary/" + std::string(operation.name) + "/";
        out << "| " << operation.name << " | "
            << NanosecondsCell(table, prefix + "library", kPerItemCounter) << " | "
            << NanosecondsCell(table, prefix + "bulk", kPerItemCounter) << " | "
            << RatioCell(table, prefix + "library", prefix + "bulk", kPerItemCounter) << " |\n";
    }
    out << "\nns per call of LVRUTLBinaryFileIO for a few items\n\n| function |";
    for (const int count : kSmallCounts) {
        out << ' ' << count << " |";
    }
    out << "\n|---|";
    for (std::size_t i = 0; i < std::size(kSmallCounts); ++i) {
        out << "---|";
    }
    out << '\n';
    for (const Operation& operation : kOperations) {
        const std::string prefix = "binary/" + std::string(operation.name) + "/n";
        out << "| " << operation.name << " |";
        for (const int count : kSmallCounts) {
            out << ' ' << NanosecondsCell(table, prefix + std::to_string(count), kPerCallCounter)
                << " |";
        }
        out << '\n';
    }
}

}  // namespace

void RegisterBinaryBenchmarks() {
    AddTablePrinter(PrintBinaryTables);
    for (const Operation& operation : kOperations) {
        // The lambdas run after this function has returned, so they hold a pointer into the static
        // kOperations and take count by value.
        const Operation* const op = &operation;
        const std::string prefix = "binary/" + std::string(operation.name) + "/";
        benchmark::RegisterBenchmark((prefix + "library").c_str(), [op](benchmark::State& state) {
            WholeBenchmark(state, *op, op->library);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "bulk").c_str(), [op](benchmark::State& state) {
            WholeBenchmark(state, *op, op->bulk);
        })->Unit(benchmark::kMillisecond);
        for (const int count : kSmallCounts) {
            const std::string name = prefix + "n" + std::to_string(count);
            benchmark::RegisterBenchmark(name.c_str(), [op, count](benchmark::State& state) {
                SmallBenchmark(state, *op, count);
            });
        }
    }
}

}  // namespace lvrbench
