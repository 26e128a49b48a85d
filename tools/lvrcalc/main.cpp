// lvrcalc: evaluates expressions of the LVRUTL expression language on the command line,
// interactively, or once per record of a CSV file. See lvrcalc --help.

#include "CsvJob.h"
#include "Definitions.h"
#include "ExitStatus.h"
#include "ExpressionCommand.h"
#include "Interactive.h"
#include "Options.h"
#include "RecordHost.h"
#include "ReportCollector.h"

#include <unistd.h>

#include <iostream>

namespace {

using namespace lvrcalc;

ShowMode ModeOf(const Options& options) {
    if (options.dump) {
        return ShowMode::Dump;
    }
    return options.type ? ShowMode::Type : ShowMode::Value;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const std::optional<int> status = ParseOptions(argc, argv, options)) {
        return *status;
    }
    ReportCollector reports;
    RecordHost host;
    if (!DefineVariables(host, options.defines, std::cerr)) {
        return kExitUsage;
    }
    if (options.csvPath) {
        return RunCsvJob(options, host, reports);
    }
    if (options.expression) {
        return RunExpression(host, reports, *options.expression, ModeOf(options), std::cout,
                             std::cerr);
    }
    if (isatty(STDIN_FILENO) != 0) {
        return RunInteractive(host, reports);
    }
    std::cerr << "lvrcalc: no expression and no --csv file; run lvrcalc --help for the usage\n";
    return kExitUsage;
}
