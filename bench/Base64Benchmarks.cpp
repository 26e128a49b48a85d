#include "Base64Benchmarks.h"

#include "Base64Peer.h"
#include "FigureTable.h"

#include "LVRUTLCommon/binary/LVRUTLBase64_Decode.h"
#include "LVRUTLCommon/binary/LVRUTLBase64_Encode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>

namespace lvrbench {
namespace {

constexpr std::size_t kBinarySize = 16 * 1024 * 1024;
constexpr std::size_t kLineLength = 76;  // characters of text per line, as mail and PEM break it
constexpr std::size_t kLineBytes = kLineLength / 4 * 3;

// The inputs, made once: random bytes from a fixed seed, their text on one line, and the same
// text broken into lines of kLineLength characters, each ended by "\n".
struct Base64Inputs {
    std::string binary;
    std::string line;
    std::string lines;
};

const Base64Inputs& Inputs() {
    static const Base64Inputs inputs = [] {
        Base64Inputs made;
        std::mt19937_64 random(20240613);
        made.binary.resize(kBinarySize);
        for (char& byte : made.binary) {
            byte = static_cast<char>(random() >> 56);
        }
        made.line.resize((kBinarySize + 2) / 3 * 4);
        made.line.resize(static_cast<std::size_t>(LVRUTLBase64_Encode().Encode(
            made.binary.data(), static_cast<int>(made.binary.size()), made.line.data())));
        for (std::size_t at = 0; at < made.line.size(); at += kLineLength) {
            made.lines += made.line.substr(at, kLineLength) + "\n";
        }
        return made;
    }();
    return inputs;
}

const std::string& Input(const std::string& name) {
    const Base64Inputs& inputs = Inputs();
    return name == "binary" ? inputs.binary : name == "line" ? inputs.line : inputs.lines;
}

// A stream buffer over memory the benchmark owns, so that the streams cost one memcpy a block:
// reads hand out the input, writes fill the output, and a full output fails the write.
class MemoryStreamBuffer : public std::streambuf {
public:
    void ReadFrom(const std::string& input) {
        char* begin = const_cast<char*>(input.data());
        setg(begin, begin, begin + input.size());
    }
    void WriteTo(std::string* output) { setp(output->data(), output->data() + output->size()); }
    std::size_t Written() const { return static_cast<std::size_t>(pptr() - pbase()); }
};

// A conversion writes its output into *output, which is large enough, and returns its size, or
// -1 when it fails.
using Conversion = long (*)(const std::string& input, std::string* output);

// Runs convert over the input until the benchmark ends, after checking once that it gives
// expected; with padded, OpenSSL's decoding, expected is what comes before the zero bytes that
// the padding decodes to.
void ConversionBenchmark(benchmark::State& state, const std::string& input,
                         const std::string& expected, bool padded, std::size_t outputSize,
                         Conversion convert) {
    std::string output(outputSize, '\0');
    const long produced = convert(input, &output);
    const auto size = static_cast<long>(expected.size());
    if ((padded ? produced < size : produced != size) ||
        std::memcmp(output.data(), expected.data(), expected.size()) != 0) {
        state.SkipWithError("the output differs from the expected one");
        return;
    }
    // The best pass: the machine is shared, and other work only ever slows a pass down.
    double best = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(convert(input, &output));
        benchmark::ClobberMemory();
        const auto stop = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(stop - start).count());
    }
    state.counters[kMegabytesPerSecond] = static_cast<double>(input.size()) / best / 1e6;
}

long OwnEncode(const std::string& input, std::string* output) {
    return LVRUTLBase64_Encode().Encode(input.data(), static_cast<int>(input.size()),
                                        output->data());
}

long OwnEncodeStream(const std::string& input, std::string* output) {
    MemoryStreamBuffer in;
    MemoryStreamBuffer out;
    in.ReadFrom(input);
    out.WriteTo(output);
    std::istream from(&in);
    std::ostream to(&out);
    LVRUTLBase64_Encode(kBase64StreamBuffer).Encode(from, to);
    return static_cast<long>(out.Written());
}

long OwnDecodeStream(const std::string& input, std::string* output) {
    MemoryStreamBuffer in;
    MemoryStreamBuffer out;
    in.ReadFrom(input);
    out.WriteTo(output);
    std::istream from(&in);
    std::ostream to(&out);
    LVRUTLBase64_Decode(kBase64StreamBuffer).Decode(from, to);
    return static_cast<long>(out.Written());
}

const unsigned char* Bytes(const std::string& text, std::size_t at = 0) {
    return reinterpret_cast<const unsigned char*>(text.data() + at);
}

unsigned char* Bytes(std::string* text, std::size_t at = 0) {
    return reinterpret_cast<unsigned char*>(text->data() + at);
}

long PeerEncode(const std::string& input, std::string* output) {
    return OpenSslEncode(Bytes(input), static_cast<int>(input.size()), Bytes(output));
}

long PeerDecode(const std::string& input, std::string* output) {
    return OpenSslDecode(Bytes(input), static_cast<int>(input.size()), Bytes(output));
}

// EVP_DecodeBlock takes no line break inside its text, so each line is one call without its
// "\n": the same text as the one-line row, cut where a line break would stand.
long PeerDecodeLines(const std::string& input, std::string* output) {
    long produced = 0;
    for (std::size_t at = 0; at < input.size(); at += kLineLength + 1) {
        const std::size_t length = std::min(kLineLength, input.size() - 1 - at);
        const int bytes = OpenSslDecode(Bytes(input, at), static_cast<int>(length),
                                        Bytes(output, static_cast<std::size_t>(produced)));
        if (bytes < 0) {
            return -1;
        }
        produced += bytes;
    }
    return produced;
}

long Copy(const std::string& input, std::string* output) {
    std::memcpy(output->data(), input.data(), input.size());
    return static_cast<long>(input.size());
}

struct Base64Benchmark {
    const char* name;
    const char* input;
    const char* expected;  // the input that the output must equal
    bool peer;             // skipped when OpenSSL is absent
    Conversion convert;
};

const Base64Benchmark kBenchmarks[] = {
    {"base64/encode/lvrutl", "binary", "line", false, OwnEncode},
    {"base64/encode/openssl", "binary", "line", true, PeerEncode},
    {"base64/encode-stream/lvrutl", "binary", "line", false, OwnEncodeStream},
    {"base64/decode-line/lvrutl", "line", "binary", false, OwnDecodeStream},
    {"base64/decode-line/openssl", "line", "binary", true, PeerDecode},
    {"base64/decode-lines76/lvrutl", "lines76", "binary", false, OwnDecodeStream},
    {"base64/decode-lines76/openssl", "lines76", "binary", true, PeerDecodeLines},
    {"base64/memcpy/binary", "binary", "binary", false, Copy},
    {"base64/memcpy/line", "line", "line", false, Copy},
    {"base64/memcpy/lines76", "lines76", "lines76", false, Copy},
};

}  // namespace

const std::vector<Base64Row>& Base64Rows() {
    static const std::vector<Base64Row> rows = {
        {"encode", "encode, whole buffer", "encode", "binary"},
        {"encode-stream", "encode, stream", "encode", "binary"},
        {"decode-line", "decode, stream, one line", "decode-line", "line"},
        {"decode-lines76", "decode, stream, 76-character lines", "decode-lines76", "lines76"},
    };
    return rows;
}

void RegisterBase64Benchmarks() {
    AddTablePrinter(PrintBase64Table);
    for (const Base64Benchmark& bench : kBenchmarks) {
        benchmark::RegisterBenchmark(bench.name, [&bench](benchmark::State& state) {
            if (bench.peer && OpenSslAbsence() != nullptr) {
                state.SkipWithError(OpenSslAbsence());
                return;
            }
            const std::string& input = Input(bench.input);
            // Room for the largest output: the text of the bytes and OpenSSL's NUL after it.
            const std::size_t outputSize = std::max(input.size(), Inputs().line.size() + 1);
            const bool padded = bench.peer && bench.input != std::string("binary");
            ConversionBenchmark(state, input, Input(bench.expected), padded, outputSize,
                                bench.convert);
        })->Unit(benchmark::kMillisecond);
    }
}

}  // namespace lvrbench
