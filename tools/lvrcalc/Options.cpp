#include "Options.h"

#include "ExitStatus.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace lvrcalc {
namespace {

constexpr const char* kDescription =
    "Evaluates expressions of the LVRUTL expression language: one given on the command line,\n"
    "each line typed at the terminal, or a few once per record of a CSV file.";

constexpr const char* kFooter =
    "Modes:\n"
    "  lvrcalc [-D NAME=VALUE]... [--dump | --type] EXPR\n"
    "      prints the value of EXPR (or its canonical form, or its type)\n"
    "  lvrcalc --csv FILE [--add NAME=EXPR]... [--where EXPR] [-o OUT]\n"
    "      writes FILE with the added columns, keeping the rows where --where is true\n"
    "  lvrcalc\n"
    "      on a terminal: reads expressions interactively (:help there lists the commands)\n"
    "\n"
    "Every column of the CSV file is a variable: an empty field is null, a number an int or\n"
    "a real, anything else a string. A column whose name is not an identifier is written\n"
    "[name]. Each --add may use the columns added before it. Rows are counted from 1, the\n"
    "header not included. An expression that starts with - goes after --.\n"
    "\n"
    "Exit status: 0 success; 1 some records failed to evaluate (their fields are left\n"
    "empty); 2 bad command line or expression; 3 a file could not be read or written.";

}  // namespace

std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options) {
    CLI::App app(kDescription, "lvrcalc");
    app.footer(kFooter);
    app.get_formatter()->column_width(28);

    CLI::Option* expression =
        app.add_option("EXPR", options.expression, "expression to evaluate without data");
    app.add_option("-D,--define", options.defines,
                   "define a variable (the value is typed as a "
                   "CSV field is)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    CLI::Option* dump =
        app.add_flag("--dump", options.dump, "print the canonical form of EXPR instead")
            ->needs(expression);
    app.add_flag("--type", options.type, "print the type of EXPR without evaluating it")
        ->needs(expression)
        ->excludes(dump);

    CLI::Option* csv = app.add_option("--csv", options.csvPath,
                                      "CSV file to read, - for "
                                      "standard input")
                           ->type_name("FILE")
                           ->excludes(expression);
    app.add_option("--add", options.adds, "add a column computed for every record")
        ->type_name("NAME=EXPR")
        ->allow_extra_args(false)
        ->needs(csv);
    app.add_option("--where", options.where, "keep only the records for which EXPR is true")
        ->type_name("EXPR")
        ->needs(csv);
    app.add_option("-o,--output", options.outputPath,
                   "write the CSV to FILE, created only "
                   "when complete")
        ->type_name("FILE")
        ->needs(csv);
    app.add_flag("--strict", options.strict, "stop at the first record that fails")->needs(csv);
    app.add_flag("--summary", options.summary,
                 "print the numbers of rows read, written and failed on standard error")
        ->needs(csv);

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        std::cerr << "lvrcalc: " << error.what() << "\n"
                  << "Run lvrcalc --help for the options.\n";
        return kExitUsage;
    }
    return std::nullopt;
}

bool SplitAssignment(const std::string& assignment, std::string* name, std::string* text) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) {
        return false;
    }
    *name = assignment.substr(0, equals);
    *text = assignment.substr(equals + 1);
    return true;
}

}  // namespace lvrcalc
