// The file benchmarks and the pair of files they compare.
#include "FileBenchmarks.h"

#include "FigureTable.h"

#include "LVRUTLCommon/files/LVRUTLCompareFile.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; CmpCompare passes the environment on to its child.
extern char** environ;

namespace lvrbench {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMiB = 1024 * 1024;
constexpr std::uintmax_t kWantedSize = 1024 * kMiB;
constexpr std::uintmax_t kSmallestSize = 16 * kMiB;
constexpr std::uintmax_t kSpareSpace = 1024 * kMiB;  // left free for everyone else
constexpr std::size_t kBlockSize = 1024;             // the library's unit of comparison

// Two files of equal pseudo-random bytes; the second's first byte can be made to differ.
class FilePair {
public:
    // Any failure ends with size_ at 0, which callers test before they use the files.
    FilePair() {
        const fs::path folder = Folder();
        size_ = SizeFor(folder);
        if (size_ == 0)
            return;
        first_ = (folder / "lvrutl-bench-compare-1.bin").string();
        second_ = (folder / "lvrutl-bench-compare-2.bin").string();
        // The paths stay set after a failed write, so the destructor still removes whatever was
        // written.
        if (!Write())
            size_ = 0;
    }
    ~FilePair() {
        // The error_code overloads keep remove from throwing out of the destructor; a file that is
        // not there is no error.
        std::error_code ignored;
        fs::remove(first_, ignored);
        fs::remove(second_, ignored);
    }
    // A copy would remove the files while the other object still uses them.
    FilePair(const FilePair&) = delete;
    FilePair& operator=(const FilePair&) = delete;

    // 0 when the files could not be made.
    std::uintmax_t size() const { return size_; }
    const std::string& first() const { return first_; }
    const std::string& second() const { return second_; }

    // Writes the second file's first byte in place; it stays in the page cache.
    bool SetFirstByteDiffers(bool differs) const {
        // Without O_TRUNC the rest of the file stays as it is.
        const int fd = ::open(second_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        // The complement can't equal the original: 0x5a becomes 0xa5.
        const char byte = differs ? static_cast<char>(~kFirstByte) : kFirstByte;
        const bool written = ::pwrite(fd, &byte, 1, 0) == 1;
        ::close(fd);
        return written;
    }

private:
    static constexpr char kFirstByte = 0x5a;

    // Next to the program, in the build tree; the current folder when that cannot be told.
    static fs::path Folder() {
        std::error_code error;
        const fs::path program = fs::read_symlink("/proc/self/exe", error);
        return error ? fs::current_path() : program.parent_path();
    }

    // 1 GiB, or the largest power of two that leaves kSpareSpace free; 0 below kSmallestSize.
    static std::uintmax_t SizeFor(const fs::path& folder) {
        struct statvfs disk {};
        if (::statvfs(folder.c_str(), &disk) != 0)
            return 0;
        // f_bavail counts the blocks open to ordinary users, in units of f_frsize. The cast comes
        // before the product so that it is computed in the wide type.
        const std::uintmax_t free = static_cast<std::uintmax_t>(disk.f_bavail) * disk.f_frsize;
        std::uintmax_t size = kWantedSize;
        // Both files and the spare space must fit. With 2.5 GiB free, 1 GiB each would need 3 GiB,
        // so the size halves to 512 MiB, which needs 2 GiB. With less than 1 GiB + 32 MiB free the
        // size drops below the minimum and the result is 0.
        while (size >= kSmallestSize && 2 * size + kSpareSpace > free)
            size /= 2;
        return size >= kSmallestSize ? size : 0;
    }

    bool Write() const {
        std::FILE* out1 = std::fopen(first_.c_str(), "wb");
        std::FILE* out2 = std::fopen(second_.c_str(), "wb");
        bool written = out1 != nullptr && out2 != nullptr;
        std::vector<char> chunk(kMiB);
        std::uint64_t state = 0x9e3779b97f4a7c15u;
        // SizeFor yields a power of two of at least 16 MiB, so whole 1 MiB chunks fill the file
        // exactly.
        for (std::uintmax_t done = 0; written && done < size_; done += chunk.size()) {
            for (char& c : chunk) {
                // The fixed non-zero seed gives the same bytes on every run, and these shifts
                // never bring a non-zero state to zero.
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                c = static_cast<char>(state >> 56);
            }
            // A known first byte lets SetFirstByteDiffers(false) make the files equal again
            // without reading them.
            if (done == 0)
                chunk[0] = kFirstByte;
            written = std::fwrite(chunk.data(), 1, chunk.size(), out1) == chunk.size() &&
                      std::fwrite(chunk.data(), 1, chunk.size(), out2) == chunk.size();
        }
        // fclose flushes the last buffered bytes, so its failure counts as a failed write. It
        // stands left of && so that both files are closed even after an earlier error.
        written = (out1 == nullptr || std::fclose(out1) == 0) && written;
        written = (out2 == nullptr || std::fclose(out2) == 0) && written;
        return written;
    }

    std::uintmax_t size_ = 0;
    std::string first_;
    std::string second_;
};

// The files are written at the first call, so a run without file benchmarks never creates them,
// and the static's destructor removes them at normal program exit.
const FilePair& Pair() {
    static const FilePair pair;
    return pair;
}

bool LibraryCompare(const FilePair& pair) {
    return LVRUTLCompareFile::CompareFilesBinary(pair.first().c_str(), pair.second().c_str());
}

// cmp -s: exit status 0 for equal files, 1 for different ones.
bool CmpCompare(const FilePair& pair) {
    // The array needs its closing null. The cast only fits the signature of posix_spawnp, which
    // does not modify the strings.
    const char* argv[] = {"cmp", "-s", pair.first().c_str(), pair.second().c_str(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, "cmp", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0)
        return false;
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit status has a meaning only when the child ended normally, hence the WIFEXITED test
    // first.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The library's block loop over stdio's own buffer (st_blksize, 4 KiB here), for comparison.
bool DefaultBufferCompare(const FilePair& pair) {
    std::FILE* in1 = std::fopen(pair.first().c_str(), "rb");
    std::FILE* in2 = std::fopen(pair.second().c_str(), "rb");
    bool same = in1 != nullptr && in2 != nullptr;
    char block1[kBlockSize];
    char block2[kBlockSize];
    while (same) {
        const std::size_t n1 = std::fread(block1, 1, kBlockSize, in1);
        const std::size_t n2 = std::fread(block2, 1, kBlockSize, in2);
        same = n1 == n2 && std::memcmp(block1, block2, n1) == 0;
        // A short block marks the end of the file. These sizes are multiples of 1024, so equal
        // files finish with two reads of 0 bytes, which compare equal.
        if (n1 < kBlockSize)
            break;
    }
    if (in1 != nullptr)
        std::fclose(in1);
    if (in2 != nullptr)
        std::fclose(in2);
    return same;
}

using Comparison = bool (*)(const FilePair&);

// Shared body of all the file benchmarks: it sets the second file's first byte, runs one untimed
// comparison, then times the rest and checks each answer.
void CompareBenchmark(benchmark::State& state, Comparison compare, bool firstByteDiffers) {
    const FilePair& pair = Pair();
    if (pair.size() == 0) {
        state.SkipWithError("could not write the two files (disk space or permissions)");
        return;
    }
    if (!pair.SetFirstByteDiffers(firstByteDiffers)) {
        state.SkipWithError("could not change the second file");
        return;
    }
    compare(pair);  // brings both files into the page cache
    for (auto _ : state) {
        // compare returns true for equal files, so the right answer is the opposite of
        // firstByteDiffers; for the equal pair, false == false reports the error.
        if (compare(pair) == firstByteDiffers) {
            state.SkipWithError(firstByteDiffers ? "different files compare equal"
                                                 : "equal files compare different");
            break;
        }
    }
    // Reached after a failed comparison too, so the pair is left equal again.
    pair.SetFirstByteDiffers(false);
    state.counters[kPerCompareCounter] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters[kFileMiBCounter] = static_cast<double>(pair.size() / kMiB);
}

struct Contender {
    const char* name;
    Comparison compare;
};

// The names become the last part of the benchmark names, and PrintFileTable looks them up by the
// same spelling. The registered lambdas refer to these entries, which live as long as the program.
constexpr Contender kContenders[] = {
    {"LVRUTLCommon", LibraryCompare},
    {"stdio-buffer", DefaultBufferCompare},
    {"cmp", CmpCompare},
};

}  // namespace

void RegisterFileBenchmarks() {
    AddTablePrinter(PrintFileTable);
    for (const Contender& contender : kContenders) {
        const std::string name = std::string("files/compare_binary/equal/") + contender.name;
        // Real time is needed because cmp works in a child process, whose CPU time would not show
        // in this one's. The longer minimum time gives slow comparisons of large files more
        // iterations.
        benchmark::RegisterBenchmark(name.c_str(),
                                     [&contender](benchmark::State& state) {
                                         CompareBenchmark(state, contender.compare, false);
                                     })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3.0);
    }
    for (const Contender& contender : kContenders) {
        const std::string name = std::string("files/compare_binary/first_byte/") + contender.name;
        benchmark::RegisterBenchmark(name.c_str(),
                                     [&contender](benchmark::State& state) {
                                         CompareBenchmark(state, contender.compare, true);
                                     })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace lvrbench
