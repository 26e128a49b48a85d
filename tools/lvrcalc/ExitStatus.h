// The exit statuses of lvrcalc, one per kind of outcome a script may want to tell apart.
// Plain constants; shared by every mode of the program.
#pragma once

namespace lvrcalc {

enum ExitStatus : int {
    kExitOk = 0,
    // Some records could not be evaluated (their fields were left empty), or --strict stopped.
    kExitRecordsFailed = 1,
    // The command line is wrong: a bad option, an expression with a syntax error, an unknown
    // variable or column.
    kExitUsage = 2,
    // A file could not be read or written, or the input is not well-formed CSV.
    kExitInputOutput = 3,
};

}  // namespace lvrcalc
