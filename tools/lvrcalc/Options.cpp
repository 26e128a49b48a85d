/*
 * Turns the command line into an Options in three stages. ParseOptions declares the options to
 * CLI11, whose rules on needed, excluded and checked options refuse many bad combinations during
 * the parse. InputProblem and AggregateProblem then check what those rules do not express. Last,
 * the values held in local strings and lists become steps, limit readings, column names and
 * delimiters. A wrong command line gives a message on standard error and kExitUsage.
 * SplitAssignment stands apart from this: it takes a NAME=VALUE text to pieces, for
 * DefineVariables among others.
 */
#include "Options.h"

#include "ExitStatus.h"
#include "aggregate/AggregateDefinition.h"
#include "fields/NumberText.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

namespace lvrcalc {
namespace {

constexpr const char* kDescription =
    "Evaluates expressions of the LVRUTL expression language: one given on the command line,\n"
    "one per line of standard input, each line typed at the terminal, or a few once per record\n"
    "of a CSV file.";

// Shown by --help after the list of options. It states defaults, limits and exit statuses that are
// set in code elsewhere, such as those of ExitStatus.h, so a change there has to be repeated here
// by hand. The lines are broken by hand as well.
constexpr const char* kFooter =
    "Modes:\n"
    "  lvrcalc [-D NAME=VALUE]... [--dump | --type] EXPR\n"
    "      prints the value of EXPR (or its canonical form, or its type)\n"
    "  lvrcalc --csv FILE... [--where EXPR | --add NAME=EXPR | --let NAME=EXPR |\n"
    "                        --set NAME=EXPR]... [-o OUT]\n"
    "      writes FILE with the added columns, keeping the rows that every --where keeps\n"
    "  lvrcalc --csv FILE... [STEPS]... [--group-by A,B] --agg NAME=FUNC(EXPR)...\n"
    "      writes one row per group (or one for the table) of the records that the steps keep\n"
    "  lvrcalc --csv FILE... [STEPS]... --composite LENGTH --agg NAME=FUNC(EXPR)...\n"
    "      writes the downhole composites of every hole\n"
    "  lvrcalc < FILE\n"
    "      evaluates each line of standard input as an expression; a blank or failing line\n"
    "      prints an empty line, so that the results stay aligned with the lines\n"
    "  lvrcalc\n"
    "      on a terminal: reads expressions interactively (:help there lists the commands)\n"
    "\n"
    "Every column of the CSV file is a variable. A field is typed without changing its text:\n"
    "a field is an int or a real only when writing that number back gives exactly the field's\n"
    "text (42, 2.5, -0.125); anything else, 0042, 2.50, +1 or 1e3 included, stays a string,\n"
    "which the language reads as a number wherever a number is needed. -D values are typed the\n"
    "same way. A copied field therefore comes out as it went in. Reals are written as the\n"
    "shortest text that reads back as the same number unless --ofmt says otherwise.\n"
    "\n"
    "Missing values: an empty field, a --null text, and text that is not a number in a column\n"
    "that holds numbers (n/a, -; judged from the first rows, up to 8192) are missing, and so are\n"
    "<x (below the detection limit) unless --bdl half|zero|value reads it as x/2, 0 or x, and >x\n"
    "(over the range) unless --odl value reads it as x. An --add or --let that reads a missing\n"
    "value is missing, written as an empty field, whatever it computes; a --where that reads one\n"
    "drops the record. isnull(x), isnumber(x) and coalesce(a, b, ...) read missing values on\n"
    "purpose: iif(isnull(cu), 0, cu), coalesce(au, 0). The fields read as missing are counted per\n"
    "column and printed at the end when an expression reads the column or with --summary;\n"
    "--strict fails on text in a column of numbers. --missing-as-zero reads missing fields as\n"
    "null, which the language counts as 0, and text as text, as lvrcalc did before.\n"
    "\n"
    "Aggregates: --agg NAME=FUNC(EXPR[, WEIGHT]) aggregates EXPR over the records that the\n"
    "steps keep, one row per group of --group-by (in order of first appearance) or one for the\n"
    "table; missing values are skipped (count_missing counts them); -j gives the same bytes\n"
    "whatever its number. --composite LENGTH: per hole (--hole, default hole_id), intervals of\n"
    "LENGTH from the hole's smallest --from (default from) or from --composite-start, each with\n"
    "the --agg values of the samples' parts inside it, weighted by their lengths (wmean: by\n"
    "length times WEIGHT); a composite covered less than --min-coverage of LENGTH (default\n"
    "0.5), or not at all, is left out. Columns: hole, from, to, covered, then the --agg names.\n"
    "\n"
    "Interval checks: nr is the record's number (from 1) and prev(x) the value of x for the\n"
    "record before in the input, within its hole with --hole or its group with --group-by\n"
    "(missing for the first): --hole hole_id --where 'from != prev(to)' lists the gaps and\n"
    "overlaps. A run with prev() evaluates its records in order, on one thread.\n"
    "\n"
    "Steps: --where, --add, --let and --set run in the order given. A record that a --where\n"
    "drops reaches no later step, and a step may use only the file's columns and those of the\n"
    "steps before it; --set NAME=EXPR replaces a column in place, and the steps after it read\n"
    "the new value. A column whose name is not an identifier is written [name]. Rows are\n"
    "counted from 1, the header not included. An expression that starts with - goes after --.\n"
    "^ is bitwise exclusive or, an error unless --allow-xor is given; a power is written **.\n"
    "\n"
    "Files: -o and --errors are written under a temporary name beside the target and renamed\n"
    "over it when complete (a symbolic link is followed, permissions are kept, a device or FIFO\n"
    "is written directly). An output that is the input, by any name (a link, /dev/stdout), or\n"
    "the other output is refused at the start (status 2); so are a file the user may not write\n"
    "and one with other hard links, which would keep the old content (status 3). A failed\n"
    "write, a full disk or too little memory ends the run with status 3; the temporary file is\n"
    "removed then, and when a signal ends the run. --ofmt applies to every real printed, EXPR\n"
    "included; its width and precision are at most 1074. An input compressed with gzip is\n"
    "read as its text (told by its bytes), and -o FILE.gz is written compressed. --ojsonl\n"
    "writes one JSON object per record, numbers as numbers and missing values as null.\n"
    "\n"
    "Exit status: 0 success; 1 some records failed to evaluate (their fields are left\n"
    "empty), or --strict stopped; 2 bad command line or expression; 3 a file could not be read\n"
    "or written.";

// --delimiter takes one byte, or "\t" or "tab" for a tab.
std::string CheckDelimiter(const std::string& text) {
    // An empty result accepts the value, as CLI11 expects of a check. The size counts bytes, so a
    // character that UTF-8 writes in several bytes is refused, while a real tab byte passes here.
    if (text.size() == 1 && text != "\"" && text != "\n" && text != "\r") {
        return "";
    }
    // The first spelling is a backslash followed by t, two characters as a shell passes them on.
    // ParseOptions later turns both spellings into the tab byte.
    if (text == "\\t" || text == "tab") {
        return "";
    }
    return "the delimiter is one character other than a quote or a line end";
}

// The values of one step option, taken in turn.
struct StepSource {
    // Compared by address with the entries of parse_order(), so it must come from the same app.
    const CLI::Option* option;
    StepOption::Kind kind;
    // Borrowed: the list that CLI11 filled for this option, which must outlive the call of
    // InOrder.
    const std::vector<std::string>* texts;
    // Index of the first text not yet taken; it moves on by one with each step made.
    std::size_t next = 0;
};

// The steps in the order they were given: CLI11 keeps each option's values apart and the order
// of the options separately.
std::vector<StepOption> InOrder(const CLI::App& app, std::vector<StepSource> sources) {
    std::vector<StepOption> steps;
    // An option stands in this order once per value, so its second appearance goes with its second
    // text. For --add a=1 --where b --add c=2 the order is add, where, add, and the steps come out
    // as a=1, b, c=2.
    for (const CLI::Option* option : app.parse_order()) {
        for (StepSource& source : sources) {
            // An option that is no step matches no source and is passed over. The bound on next
            // keeps the read inside the list should an option appear more often than it has texts.
            if (option == source.option && source.next < source.texts->size()) {
                steps.push_back({source.kind, (*source.texts)[source.next++], ""});
            }
        }
    }
    return steps;
}

// The reading that --bdl or --odl names; the name was checked.
LimitReading LimitReadingOf(const std::string& name) {
    // "missing" has no entry on purpose: it is the fallback below, along with a name that is not
    // in the table.
    constexpr std::pair<const char*, LimitReading> kReadings[] = {
        {"half", LimitReading::Half}, {"zero", LimitReading::Zero}, {"value", LimitReading::Value}};
    for (const auto& [text, reading] : kReadings) {
        if (name == text) {
            return reading;
        }
    }
    return LimitReading::Missing;
}

// Splits each list at its commas and joins the parts in the order given, so --select a,b --select
// c gives a, b, c. Empty parts are kept: "a,,b" gives three names, the middle one empty, and an
// empty list gives one empty name. Blanks are not trimmed.
std::vector<std::string> SplitNames(const std::vector<std::string>& lists) {
    std::vector<std::string> names;
    for (const std::string& list : lists) {
        std::size_t start = 0;
        for (std::size_t comma = list.find(',');; comma = list.find(',', start)) {
            // At the last part comma is npos, and substr cuts the oversized length down to what is
            // left. "a,b" gives a from start 0 and then b from start 2.
            names.push_back(list.substr(start, comma - start));
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
    }
    return names;
}

// "a", "a and b", "a, b and c"; with a separator, "a b c".
std::string Listed(const std::vector<std::string>& names, const char* separator = nullptr) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Without a separator three names get nothing before the first, a comma before the second
        // and " and " before the third. A single name is both first and last; the test of i == 0
        // below keeps " and " away from it.
        const char* before = separator != nullptr    ? separator
                             : i + 1 == names.size() ? " and "
                                                     : ", ";
        text += (i == 0 ? "" : before) + names[i];
    }
    return text;
}

// An expression given on its own goes without a file, and with --csv every expression goes with
// a step: what is wrong with the inputs (the --csv files) and words (the arguments that are no
// option), or empty.
std::string InputProblem(const std::vector<std::string>& inputs,
                         const std::vector<std::string>& words) {
    // An unquoted 1 + 2 arrives as the three words 1, + and 2. The message joins them again with
    // blanks, so that it shows the command as it has to be typed.
    if (inputs.empty() && words.size() > 1) {
        return "one expression at a time; quote it when it holds blanks: lvrcalc '" +
               Listed(words, " ") + "'";
    }
    if (inputs.empty()) {
        return "";
    }
    // --csv takes the words after it as files: one that is no file is an expression misplaced.
    std::vector<std::string> misplaced = words;
    // Starts at 1, so the first name is taken for a file and not checked here. In --csv a.csv 'cu
    // > 1' the second input is no existing file and is reported as a misplaced expression.
    for (std::size_t i = 1; i < inputs.size(); ++i) {
        // Picks the overload of exists that does not throw. A name that cannot be looked up counts
        // as no file.
        std::error_code ignored;
        if (inputs[i] != "-" && !std::filesystem::exists(inputs[i], ignored)) {
            misplaced.push_back(inputs[i]);
        }
    }
    if (misplaced.empty()) {
        return "";
    }
    return "with --csv, an expression goes with --add NAME=EXPR, --let NAME=EXPR, --set "
           "NAME=EXPR or --where EXPR: \"" +
           misplaced.front() + "\" is none of them";
}

// What is wrong with the aggregate options that needs no file, or empty.
std::string AggregateProblem(const Options& options) {
    // Infinity would pass the comparison with 0, so it takes isfinite to refuse it. A length that
    // was not given is not checked.
    if (options.compositeLength &&
        !(std::isfinite(*options.compositeLength) && *options.compositeLength > 0.0)) {
        return "--composite: the length is a number above 0";
    }
    // Written as the negation of the allowed range because comparisons with a NaN are false: a NaN
    // fails the inner test and is refused, where a test for "below 0 or above 1" would let it
    // through. Both ends, 0 and 1, are allowed.
    if (!(options.minCoverage >= 0.0 && options.minCoverage <= 1.0)) {
        return "--min-coverage: a share of the composite's length, from 0 to 1";
    }
    // Unlike the length, a start may be zero or negative.
    if (options.compositeStart && !std::isfinite(*options.compositeStart)) {
        return "--composite-start: a depth, a finite number";
    }
    return "";
}

}  // namespace

// Returns nullopt when the run may go on, otherwise the status to end with: the one CLI11 gives
// for --help and --version, or kExitUsage. CLI11 writes straight into options and into the locals
// declared here, so options may be partly filled when a status comes back, and each local has to
// be declared before the parse and live until it is done.
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options) {
    CLI::App app(kDescription, "lvrcalc");
    app.footer(kFooter);
    app.get_formatter()->column_width(28);
    app.set_version_flag("--version", std::string("lvrcalc ") + LVRCALC_VERSION);

    std::vector<std::string> words;  // EXPR, and what else stands on its own
    // Takes a list rather than one string, so that surplus words are gathered and InputProblem can
    // suggest the missing quotes.
    CLI::Option* expression = app.add_option("EXPR", words, "expression to evaluate without data");
    // An option bound to a list would also take the arguments that follow its value: in -D x=1 "x
    // + 1" the expression would become a second definition. allow_extra_args(false) holds it to
    // one value per use, and the step options below set it for the same reason.
    app.add_option("-D,--define", options.defines,
                   "define a variable (the value is typed as a CSV field is)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    // Without EXPR there is nothing to dump, so needs makes that an error of the parse. The
    // pointer is kept for --type, which excludes this option.
    CLI::Option* dump =
        app.add_flag("--dump", options.dump, "print the canonical form of EXPR instead")
            ->needs(expression);
    app.add_flag("--type", options.type, "print the type of EXPR without evaluating it")
        ->needs(expression)
        ->excludes(dump);
    app.add_flag("--allow-xor", options.allowXor, "accept ^ (bitwise exclusive or)");

    // Left free to take several arguments, so that --csv a.csv b.csv reads both. It therefore also
    // swallows an expression written after the files, which InputProblem looks for.
    CLI::Option* csv =
        app.add_option("--csv", options.inputs,
                       "CSV files to read (gzip's too), - for standard input; several are read "
                       "one after another and must have the same header")
            ->type_name("FILE");
    // Each step option fills a list of its own, which loses the order among them; InOrder restores
    // it after the parse.
    std::vector<std::string> adds;
    std::vector<std::string> lets;
    std::vector<std::string> wheres;
    CLI::Option* add = app.add_option("--add", adds, "add a column computed for every record")
                           ->type_name("NAME=EXPR")
                           ->allow_extra_args(false)
                           ->needs(csv);
    CLI::Option* let = app.add_option("--let", lets, "compute a helper column that is not written")
                           ->type_name("NAME=EXPR")
                           ->allow_extra_args(false)
                           ->needs(csv);
    std::vector<std::string> sets;
    CLI::Option* set =
        app.add_option("--set", sets,
                       "replace the column NAME in place; the steps after it read the new value")
            ->type_name("NAME=EXPR")
            ->allow_extra_args(false)
            ->needs(csv);
    CLI::Option* where =
        app.add_option("--where", wheres, "keep only the records for which EXPR is true")
            ->type_name("EXPR")
            ->allow_extra_args(false)
            ->needs(csv);
    // One text may hold several names joined by commas, so these lists stay local until SplitNames
    // has parted them.
    std::vector<std::string> select;
    std::vector<std::string> drop;
    CLI::Option* selectOption =
        app.add_option("--select", select, "write only these columns, in this order")
            ->type_name("A,B,...")
            ->allow_extra_args(false)
            ->needs(csv);
    CLI::Option* dropOption = app.add_option("--drop", drop, "leave these columns out")
                                  ->type_name("A,B,...")
                                  ->allow_extra_args(false)
                                  ->needs(csv);
    std::vector<std::string> groupBy;
    // The output columns of an aggregate follow from the grouping and the --agg names, so --select
    // and --drop are refused with it. The functions named in the help come from
    // AggregateFunctionNames and need no second list here.
    CLI::Option* agg =
        app.add_option("--agg", options.aggregates,
                       "aggregate the records (after the steps) into one row, one per group "
                       "with --group-by, or one per composite with --composite; FUNC is " +
                           AggregateFunctionNames(false) +
                           "; missing values are skipped and counted")
            ->type_name("NAME=FUNC(EXPR[, WEIGHT])")
            ->allow_extra_args(false)
            ->needs(csv)
            ->excludes(selectOption)
            ->excludes(dropOption);
    CLI::Option* groupByOption =
        app.add_option("--group-by", groupBy,
                       "one row per group of records with the same fields in these columns, in "
                       "order of first appearance")
            ->type_name("A,B,...")
            ->allow_extra_args(false)
            ->needs(agg);
    // Composites are made per hole, which leaves no room for another grouping, so --group-by is
    // excluded.
    CLI::Option* composite =
        app.add_option("--composite", options.compositeLength,
                       "per hole, regular intervals of LENGTH from the hole's first from, each "
                       "with the length-weighted --agg over the samples' parts inside it (" +
                           AggregateFunctionNames(true) + ")")
            ->type_name("LENGTH")
            ->needs(csv)
            ->excludes(groupByOption)
            ->excludes(selectOption)
            ->excludes(dropOption);
    // Needs --csv but not --composite, because prev() looks within the hole in a run without
    // composites too.
    CLI::Option* hole = app.add_option("--hole", options.holeColumn,
                                       "the column naming the hole (default hole_id); prev() "
                                       "looks within the hole")
                            ->type_name("COL")
                            ->needs(csv);
    app.add_option("--from", options.fromColumn,
                   "the column of the samples' top depths (default from)")
        ->type_name("COL")
        ->needs(composite);
    app.add_option("--to", options.toColumn,
                   "the column of the samples' bottom depths (default to)")
        ->type_name("COL")
        ->needs(composite);
    app.add_option("--composite-start", options.compositeStart,
                   "start every hole's composites at this depth")
        ->type_name("DEPTH")
        ->needs(composite);
    app.add_option("--min-coverage", options.minCoverage,
                   "leave out a composite whose samples cover less than this share of its "
                   "length (default 0.5); one that nothing covers is never written")
        ->type_name("F")
        ->needs(composite);
    // Stands here because --hole is declared after --group-by. The two exclude each other: each on
    // its own settles which records prev() may look back to.
    groupByOption->excludes(hole);
    app.add_option("-o,--output", options.outputPath,
                   "write the CSV to FILE, which appears only when complete; FILE.gz is "
                   "compressed with gzip")
        ->type_name("FILE")
        ->needs(csv);
    app.add_option("--head", options.head, "read no more than the first N records")
        ->type_name("N")
        ->needs(csv);
    // Kept as text until the parse is over, since a tab may be spelled out. CheckDelimiter refuses
    // an empty text, so an empty string afterwards means that the option was not given.
    std::string outputDelimiter;
    CLI::Option* odelimiter = app.add_option("--odelimiter", outputDelimiter,
                                             "the delimiter written (default: the input's)")
                                  ->type_name("CHAR")
                                  ->check(CheckDelimiter)
                                  ->needs(csv);
    bool otsv = false;
    CLI::Option* otsvOption = app.add_flag("--otsv", otsv, "write fields separated by tabs")
                                  ->excludes(odelimiter)
                                  ->needs(csv);
    // JSON lines have no field delimiter, so an option that sets one is refused beside it.
    app.add_flag("--ojsonl", options.jsonLines,
                 "write one JSON object per record: numbers as numbers, missing values as null")
        ->excludes(odelimiter)
        ->excludes(otsvOption)
        ->needs(csv);
    app.add_option("--errors", options.errorsPath,
                   "write the row, line and reason of each failed evaluation to FILE, which "
                   "appears when complete")
        ->type_name("FILE")
        ->needs(csv);
    app.add_flag("--strict", options.strict,
                 "stop at the first record that fails, and at text in a column of numbers")
        ->needs(csv);
    app.add_flag("--summary", options.summary,
                 "print the numbers of rows read, written and failed, and the text in columns "
                 "of numbers, on standard error")
        ->needs(csv);
    app.add_option("--null", options.typing.nulls,
                   "read fields holding TEXT as missing (repeatable)")
        ->type_name("TEXT")
        ->allow_extra_args(false);
    // Both start with the name of the default reading, which stays when the option is absent.
    std::string belowLimit = "missing";
    std::string overLimit = "missing";
    // The names allowed here and in --odl have to be ones that LimitReadingOf knows: it would turn
    // a new name without an entry into Missing and say nothing.
    app.add_option("--bdl", belowLimit,
                   "read <x (below the detection limit) as missing (default), x/2, 0 or x")
        ->type_name("missing|half|zero|value")
        ->check(CLI::IsMember({"missing", "half", "zero", "value"}));
    app.add_option("--odl", overLimit, "read >x (over the range) as missing (default) or x")
        ->type_name("missing|value")
        ->check(CLI::IsMember({"missing", "value"}));
    app.add_flag("--missing-as-zero", options.typing.missingAsZero,
                 "read missing values as null, which counts as 0, and text as text");
    app.add_flag("--decimal-comma", options.typing.decimalComma,
                 "numbers are written with a decimal comma");
    // Text for the same reason as outputDelimiter; --tsv is a second way to ask for a tab and so
    // excludes it.
    std::string delimiter;
    CLI::Option* delimiterOption =
        app.add_option("--delimiter", delimiter, "the field delimiter (default ,)")
            ->type_name("CHAR")
            ->check(CheckDelimiter)
            ->needs(csv);
    bool tsv = false;
    app.add_flag("--tsv", tsv, "fields separated by tabs")->excludes(delimiterOption)->needs(csv);
    app.add_flag("--no-header", options.noHeader,
                 "the file has no header row: its columns are c1, c2, ...; none is written")
        ->needs(csv);
    app.add_flag("--allow-ragged", options.allowRagged,
                 "read the fields that short rows lack as missing (long rows stay an error)")
        ->needs(csv);
    // FormatProblem runs as a check during the parse, so a bad format ends as a usage error like
    // any other bad value.
    app.add_option("--ofmt", options.realFormat,
                   "printf format of the reals printed (%.3f, %e, ...)")
        ->type_name("FORMAT")
        ->check(ValueText::FormatProblem);
    // The range refuses 0, which WorkerCount reads as no number given.
    app.add_option("-j,--jobs", options.jobs,
                   "parse, evaluate and write records on up to N threads (default and most: one "
                   "per processor)")
        ->type_name("N")
        ->check(CLI::Range(1u, 1024u))
        ->needs(csv);

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& help) {
        // --help and --version leave the parse as exceptions too. CLI::Success derives from
        // CLI::ParseError, so this handler has to stand first, or a request for help would be
        // reported as an error.
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        std::cerr << "lvrcalc: " << error.what() << "\n"
                  << "Run lvrcalc --help for the options.\n";
        return kExitUsage;
    }
    // Runs after the parse because it weighs the files and the loose words against each other.
    if (const std::string problem = InputProblem(options.inputs, words); !problem.empty()) {
        std::cerr << "lvrcalc: " << problem << "\n";
        return kExitUsage;
    }
    // With several files csvPath is the first of them; the whole list stays in inputs.
    if (!options.inputs.empty()) {
        options.csvPath = options.inputs.front();
    }
    if (const std::string problem = AggregateProblem(options); !problem.empty()) {
        std::cerr << "lvrcalc: " << problem << "\n";
        return kExitUsage;
    }
    // InputProblem has let at most one word through, and none beside --csv, so front() is the
    // whole expression.
    if (!words.empty()) {
        options.expression = words.front();
    }
    // InOrder reads the order from app and the texts through pointers to the local lists, so it
    // has to run in here, while both exist. The sources may stand in any order, as each is found
    // by its option.
    options.steps = InOrder(app, {{add, StepOption::Kind::Add, &adds},
                                  {let, StepOption::Kind::Let, &lets},
                                  {set, StepOption::Kind::Set, &sets},
                                  {where, StepOption::Kind::Where, &wheres}});
    options.typing.belowLimit = LimitReadingOf(belowLimit);
    options.typing.overLimit = LimitReadingOf(overLimit);
    options.select = SplitNames(select);
    options.drop = SplitNames(drop);
    options.groupBy = SplitNames(groupBy);
    // The spelled-out tab is tested before front() is used, which would otherwise pick the
    // backslash or the letter t. When neither --tsv nor --delimiter is given, options.delimiter
    // keeps the value it came with.
    if (tsv || delimiter == "\\t" || delimiter == "tab") {
        options.delimiter = '\t';
    } else if (!delimiter.empty()) {
        options.delimiter = delimiter.front();
    }
    // Resolved the same way; with neither option given, options.outputDelimiter is left alone,
    // which the help describes as the input's delimiter.
    if (otsv || outputDelimiter == "\\t" || outputDelimiter == "tab") {
        options.outputDelimiter = '\t';
    } else if (!outputDelimiter.empty()) {
        options.outputDelimiter = outputDelimiter.front();
    }
    return std::nullopt;
}

// Splits a plain assignment at its first equals sign, so x=a==b gives x and a==b. The text may be
// empty, the name may not. name and text are written only when the result is true.
bool SplitAssignment(const std::string& assignment, std::string* name, std::string* text) {
    // A bracketed name runs to the first ], as it does in an expression, and may hold an =.
    const std::size_t close = assignment.find("]=");
    // For "[a=b]=c+1" close is 4, the name is the 3 characters from 1, a=b, and the text starts at
    // 6, c+1. The search for the first ] makes sure that the bracket before the equals sign is the
    // one that ends the name; otherwise the plain split below applies.
    if (close != std::string::npos && close > 1 && assignment.front() == '[' &&
        assignment.find(']') == close) {
        *name = assignment.substr(1, close - 1);
        *text = assignment.substr(close + 2);
        return true;
    }
    // Position 0 means that nothing stands before the equals sign, as in =5, and is refused like a
    // text without one.
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) {
        return false;
    }
    *name = assignment.substr(0, equals);
    *text = assignment.substr(equals + 1);
    return true;
}

}  // namespace lvrcalc
