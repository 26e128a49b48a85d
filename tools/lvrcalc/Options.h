// lvrcalc's command line: what the user asked for, read with CLI11. Plain data; the checks that
// need no file (which options go together) are made here, the rest by the modes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lvrcalc {

struct Options {
    std::optional<std::string> expression;  // the EXPR argument
    std::vector<std::string> defines;       // -D NAME=VALUE, in order
    bool dump = false;
    bool type = false;

    std::optional<std::string> csvPath;  // --csv FILE, "-" for standard input
    std::vector<std::string> adds;       // --add NAME=EXPR, in order
    std::optional<std::string> where;
    std::string outputPath;  // -o FILE; empty for standard output
    bool strict = false;
    bool summary = false;
};

// Reads argv into options. Returns the exit status when the program should stop at once: 0
// after --help, 2 after a bad command line (with a message on standard error); nothing when it
// should go on.
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options);

// Splits "NAME=TEXT" at its first '='. False when there is no '=' or the name is empty.
bool SplitAssignment(const std::string& assignment, std::string* name, std::string* text);

}  // namespace lvrcalc
