// The Base64 benchmarks: this library's encoder and decoder on 16 MiB of random bytes and their
// text (base64/<row>/lvrutl), beside OpenSSL's whole-buffer codec (base64/<row>/openssl) and
// memcpy of the same input (base64/memcpy/<input>), the ceiling. Every benchmark first checks
// its output against the expected bytes or text; one that cannot run is skipped with the reason.
// Run on the main thread.
#pragma once

#include <ostream>
#include <vector>

namespace lvrbench {

class FigureTable;

// The counter every Base64 benchmark sets: millions of input bytes (or characters) per second in
// the run's fastest pass over the whole input.
constexpr const char* kMegabytesPerSecond = "MB/s";
// The block size of the stream conversions.
constexpr int kBase64StreamBuffer = 65536;

// A row of the table: this library's benchmark base64/<id>/lvrutl beside the peer's
// base64/<peer>/openssl and the ceiling base64/memcpy/<input>.
struct Base64Row {
    const char* id;
    const char* label;
    const char* peer;
    const char* input;
};
const std::vector<Base64Row>& Base64Rows();

// Registers the benchmarks and their table printer.
void RegisterBase64Benchmarks();
void PrintBase64Table(const FigureTable& table, std::ostream& out);

}  // namespace lvrbench
