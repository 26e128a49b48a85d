// lvrcalc: evaluates expressions of the LVRUTL expression language on the command line,
// interactively, or once per record of a CSV file. See lvrcalc --help.

#include "CsvJob.h"
#include "Definitions.h"
#include "ExitStatus.h"
#include "ExpressionCommand.h"
#include "Interactive.h"
#include "Options.h"
#include "fields/FieldValue.h"
#include "output/ExitCleanup.h"
#include "steps/RecordHost.h"
#include "steps/ReportCollector.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {

using namespace lvrcalc;

ShowMode ModeOf(const Options& options) {
    if (options.dump) {
        return ShowMode::Dump;
    }
    return options.type ? ShowMode::Type : ShowMode::Value;
}

// A value printed to a full disk or a closed pipe is not a success. A run that failed on a
// file has said so already.
int CheckStandardOutput(int status) {
    if (status == kExitInputOutput) {
        return status;
    }
    std::cout.flush();
    if (std::cout && std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return status;
    }
    std::cerr << "lvrcalc: cannot write standard output\n";
    return kExitInputOutput;
}

int Run(const Options& options) {
    ExpressionStyle style{options.allowXor, std::nullopt};
    if (!options.realFormat.empty()) {
        style.reals = ValueText::WithFormat(options.realFormat, options.typing.decimalComma);
    }
    ReportCollector reports;
    RecordHost host;
    // Missing values are a rule of data tables; without one the language reads -D values as
    // they are, an empty one as null.
    FieldTyping typing = options.typing;
    typing.missingAsZero = typing.missingAsZero || !options.csvPath;
    if (!DefineVariables(host, options.defines, typing, std::cerr)) {
        return kExitUsage;
    }
    if (options.csvPath) {
        return RunCsvJob(options, host, reports);
    }
    if (options.expression) {
        return RunExpression(host, reports, *options.expression, ModeOf(options), style, std::cout,
                             std::cerr);
    }
    if (isatty(STDIN_FILENO) != 0) {
        return RunInteractive(host, reports, style);
    }
    return RunLines(host, reports, style, std::cin);
}

}  // namespace

int main(int argc, char** argv) {
    InstallExitCleanup();
    Options options;
    if (const std::optional<int> status = ParseOptions(argc, argv, options)) {
        return *status;
    }
    return CheckStandardOutput(Run(options));
}
