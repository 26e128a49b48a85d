// JobPlan: what a --csv run does to every record, fixed before the first one: the input columns
// and which of them are typed, the steps (--add, --let, --set and --where in the order given, each
// parsed once, their names bound to host positions, so that the trees are only read from then
// on and may be shared by several threads), the columns written and how values are written.
// Built on one thread; read-only afterwards, by any number of threads.
#pragma once

#include "Options.h"
#include "fields/FieldValue.h"
#include "fields/NumberText.h"
#include "steps/ParsedExpression.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace lvrcalc {

class RecordHost;
class ReportCollector;

// One step: a record reaches it only when every --where before it kept the record, and it
// reads only the input columns and the columns of the steps before it.
struct PlannedStep {
    std::string label;  // "--add NAME", "--let NAME" or "--where", for messages
    std::string name;   // the computed column; empty for a --where
    ParsedExpression expression;
    std::size_t position;  // the host position of the computed column
    StepOption::Kind kind;

    bool filters() const { return kind == StepOption::Kind::Where; }
};

// One column of the output: an input column, or a computed one (an index into steps).
struct OutputColumn {
    bool computed;
    std::size_t index;
};

struct JobPlan {
    std::vector<std::string_view> columns;  // the input columns' names, the host's own
    std::size_t firstColumn = 0;            // the host position of the first input column
    std::vector<std::size_t> typedColumns;  // the input columns whose values are stored
    // The input columns whose fields are typed and counted, in order: the typed ones, and with
    // --summary every other one too, typed into a scratch value.
    std::vector<std::size_t> countedColumns;
    // The host positions that an evaluation may read or write: the -D variables, the typed
    // columns and the computed ones. An evaluator's host holds values only there.
    std::vector<std::size_t> live;
    std::vector<bool> referenced;     // per input column: an expression names it
    std::vector<bool> numberColumns;  // per input column: it holds numbers
    std::vector<PlannedStep> steps;
    std::vector<OutputColumn> outputs;
    // nr, the record's number, when no input column or variable has that name: its host
    // position, and whether an expression reads it.
    std::size_t recordNumber = 0;
    bool readsRecordNumber = false;
    // Whether a step calls prev(), and the input columns whose fields key its groups (--hole,
    // or --group-by; none for the whole table).
    bool readsPrevious = false;
    std::vector<std::size_t> previousGroup;
    // Whether the outputs start with every input column in order, so that a plain record's
    // fields are written as one piece.
    bool inputsFirst = false;
    // The names of the outputs, in order: the keys of --ojsonl (empty without it, so that a
    // table of a million columns does not hold them twice).
    std::vector<std::string_view> outputNames;
    FieldTyping typing;
    ValueText valueText;
    char delimiter = ',';
    char outputDelimiter = ',';  // --odelimiter, --otsv; the input's otherwise
    bool jsonLines = false;      // --ojsonl
    bool allowRagged = false;
};

// Adds the columns to host behind its -D variables and builds the plan for options. Returns the
// exit status: 0, or the status of a mistake, told on err.
int BuildJobPlan(const Options& options, const std::vector<std::string>& columns, RecordHost& host,
                 ReportCollector& reports, JobPlan& plan, std::ostream& err);

}  // namespace lvrcalc
