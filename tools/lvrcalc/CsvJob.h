// The --csv mode of lvrcalc: reads a CSV file with a header row, makes its columns variables,
// evaluates the --add expressions for every record, keeps the records that --where accepts and
// writes them with the added columns. Every expression is parsed once, before the first record.
// Uses the host and collector it is given; one thread.
#pragma once

#include <iosfwd>

namespace lvrcalc {

class RecordHost;
class ReportCollector;
struct Options;

// Runs the job that options describe and returns the exit status (ExitStatus.h). Messages,
// the progress line and the summary go to standard error.
int RunCsvJob(const Options& options, RecordHost& host, ReportCollector& reports);

}  // namespace lvrcalc
