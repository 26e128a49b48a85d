// lvrcalc's command line: what the user asked for, read with CLI11. Plain data; the checks that
// need no file (which options go together, a delimiter of one byte, a real format) are made
// here, the rest by the modes.
#pragma once

#include "fields/FieldValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lvrcalc {

// One step of a --csv run: --add NAME=EXPR (a column written), --let NAME=EXPR (a column
// computed, not written), --set NAME=EXPR (a column replaced in place) or --where EXPR (a
// filter).
struct StepOption {
    enum class Kind { Add, Let, Set, Where };
    Kind kind;
    std::string text;
    // How messages name the step; empty for the option and its name ("--add z"). The steps
    // that lvrcalc adds of its own (the expressions of --agg) are named after their option.
    std::string label;
};

struct Options {
    std::optional<std::string> expression;  // the EXPR argument
    std::vector<std::string> defines;       // -D NAME=VALUE, in order
    bool dump = false;
    bool type = false;
    bool allowXor = false;

    std::optional<std::string> csvPath;  // --csv FILE, "-" for standard input
    std::vector<StepOption> steps;       // --add, --let, --set and --where, in the order given
    std::string outputPath;              // -o FILE; empty for standard output
    std::string errorsPath;              // --errors FILE; empty for none
    bool strict = false;
    bool summary = false;
    FieldTyping typing;  // --null, --decimal-comma, --missing-as-zero, --bdl, --odl
    char delimiter = ',';
    bool noHeader = false;
    bool allowRagged = false;
    std::vector<std::string> select;  // --select, column names in output order
    std::vector<std::string> drop;    // --drop
    std::string realFormat;           // --ofmt; empty for the shortest text
    unsigned jobs = 0;                // -j; 0 for one per processor

    std::vector<std::string> inputs;      // every --csv FILE, in order; csvPath is the first
    std::optional<std::uint64_t> head;    // --head N: the records read at most
    std::optional<char> outputDelimiter;  // --odelimiter, --otsv; otherwise the input's
    bool jsonLines = false;               // --ojsonl

    // --group-by and --agg, or --composite with --agg.
    std::vector<std::string> groupBy;     // column names
    std::vector<std::string> aggregates;  // NAME=FUNC(EXPR[, WEIGHT]), in order
    std::optional<double> compositeLength;
    std::optional<double> compositeStart;
    double minCoverage = 0.5;
    // --hole, --from, --to; empty for the defaults hole_id, from and to.
    std::string holeColumn;
    std::string fromColumn;
    std::string toColumn;
};

// Reads argv into options. Returns the exit status when the program should stop at once: 0
// after --help or --version, 2 after a bad command line (with a message on standard error);
// nothing when it should go on.
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options);

// Splits "NAME=TEXT" at its first '=', or "[NAME]=TEXT" after the bracket, which is not part
// of the name. False when there is no '=' or the name is empty.
bool SplitAssignment(const std::string& assignment, std::string* name, std::string* text);

}  // namespace lvrcalc
