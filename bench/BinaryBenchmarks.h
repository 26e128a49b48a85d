// The binary family: the ten array readers and writers of LVRUTLBinaryFileIO on a file in the
// page cache. binary/<function>/library and binary/<function>/bulk move 1 M items, the second
// with one fread or fwrite of all the bytes and one conversion pass, the ceiling;
// binary/<function>/n<count> calls the library for 1 to 16 items at a time along the file, the
// cost a host pays per record. Registered with Google Benchmark; run on the main thread.
#pragma once

namespace lvrbench {

constexpr const char* kPerItemCounter = "per_item";  // seconds per item
constexpr const char* kPerCallCounter = "per_call";  // seconds per call

// Registers the benchmarks and their table printer.
void RegisterBinaryBenchmarks();

}  // namespace lvrbench
