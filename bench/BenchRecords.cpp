#include "BenchRecords.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace lvrbench {
namespace {

// splitmix64: a fixed sequence on every platform, unlike the standard distributions.
class Sequence {
public:
    std::uint64_t Next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A real in [low, high).
    double Uniform(double low, double high) {
        const double unit = static_cast<double>(Next() >> 11) * 0x1.0p-53;
        return low + (high - low) * unit;
    }

private:
    std::uint64_t state_ = 20261222;
};

// Prefixes of different lengths, so that names and the texts built from them vary in length.
constexpr const char* kHolePrefixes[] = {"DDH-", "RC-", "MB-DDH-", "GT-RC-"};

ZURUnicodeString HoleName(Sequence& sequence) {
    const std::uint64_t draw = sequence.Next();
    std::string name = kHolePrefixes[draw % 4];
    char digits[8];
    const auto written = std::to_chars(digits, digits + sizeof digits, (draw >> 8) % 10000);
    name.append(4 - static_cast<std::size_t>(written.ptr - digits), '0');
    name.append(digits, written.ptr);
    return ZURUnicodeString(name.c_str());
}

std::vector<BenchRecord> MakeRecords() {
    Sequence sequence;
    std::vector<BenchRecord> records;
    records.reserve(kBenchRecordCount);
    for (std::size_t i = 0; i < kBenchRecordCount; ++i) {
        const double a = sequence.Uniform(0.1, 50.0);
        const double b = sequence.Uniform(0.1, 50.0);
        const double c = sequence.Uniform(0.1, 100.0);
        records.push_back(BenchRecord{a, b, c, HoleName(sequence)});
    }
    return records;
}

}  // namespace

const std::vector<BenchRecord>& BenchRecords() {
    static const std::vector<BenchRecord> records = MakeRecords();
    return records;
}

}  // namespace lvrbench
