// The binary family: the array readers and writers of LVRUTLBinaryFileIO on a file in the page
// cache (binary/<operation>/<variant>), beside the same items moved by plain stdio calls, one
// per item, and beside one bulk transfer of all the bytes plus the byte-order pass, the ceiling.
// Registered with Google Benchmark; run on the main thread.
#pragma once

namespace lvrbench {

constexpr const char* kPerItemCounter = "per_item";  // seconds per item

// Registers the benchmarks and their table printer.
void RegisterBinaryBenchmarks();

}  // namespace lvrbench
