// The --csv mode of lvrcalc: reads a CSV file (with a header row unless --no-header), makes its
// columns variables, evaluates the --let and --add expressions for every record, keeps the
// records that every --where accepts and writes them with the added columns. Every expression is
// parsed once, before the first record; records are evaluated on -j threads, and the output is
// the same, byte for byte, whatever their number.
#pragma once

#include <cstddef>

namespace lvrcalc {

class RecordHost;
class ReportCollector;
struct Options;

// How a run evaluates its steps: by compiled programs wherever they fit, or by the tree walker
// alone, the reference that the programs are held to.
enum class EvaluationPath { Programs, Walker };

// The path of this build, defined by the program that links lvrcalc's core: Programs in the
// shipped lvrcalc (ProgramsPath.cpp), Walker in the test build that compares both. Never read
// from the environment or the command line.
EvaluationPath BuildEvaluationPath();

// The bytes of input in a chunk that a worker parses, defined by the program as the path is:
// 256 KiB in the shipped lvrcalc (ChunkBytes.cpp); in the test builds as small as a test sets
// it, so that chunk boundaries fall everywhere.
std::size_t BuildChunkBytes();

// Runs the job that options describe and returns the exit status (ExitStatus.h). host holds the
// -D variables. Messages, the progress line and the summary go to standard error.
int RunCsvJob(const Options& options, RecordHost& host, ReportCollector& reports);

// The number of threads for -j when none is given: the library's parallel hint (one per
// processor, or as the environment overrides it), at least 1 and at most 1024.
unsigned DefaultJobs();
// The most worker threads a run starts for -j requested (0: none given): no more than there are
// processors. A run starts them as its batches need them, so a small file starts one.
unsigned WorkerCount(unsigned requested);

}  // namespace lvrcalc
