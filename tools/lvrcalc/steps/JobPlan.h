// JobPlan: what a --csv run does to every record, fixed before the first one: the input columns
// and which of them are typed, the --add and --let expressions and the --where conditions
// (parsed once, their names bound to host positions, so that the trees are only read from then
// on and may be shared by several threads), the columns written and how values are written.
// Built on one thread; read-only afterwards, by any number of threads.
#pragma once

#include "fields/FieldValue.h"
#include "fields/NumberText.h"
#include "steps/ParsedExpression.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace lvrcalc {

class RecordHost;
class ReportCollector;
struct Options;

struct PlannedExpression {
    std::string label;  // "--add NAME", "--let NAME" or "--where", for messages
    std::string name;   // the computed column; empty for a --where
    ParsedExpression expression;
    std::size_t position;  // the host position of the computed column
    bool written;          // an --add
};

// One column of the output: an input column, or a computed one (an index into computed).
struct OutputColumn {
    bool computed;
    std::size_t index;
};

struct JobPlan {
    std::vector<std::string> columns;       // the input columns' names
    std::size_t firstColumn = 0;            // the host position of the first input column
    std::vector<std::size_t> typedColumns;  // the input columns whose values are stored
    std::vector<bool> referenced;           // per input column: an expression names it
    std::vector<PlannedExpression> computed;
    std::vector<PlannedExpression> wheres;
    std::vector<OutputColumn> outputs;
    // Whether the outputs start with every input column in order, so that a plain record's
    // fields are written as one piece.
    bool inputsFirst = false;
    FieldTyping typing;
    ValueText valueText;
    char delimiter = ',';
    bool allowRagged = false;

    // The expressions in the order of failure counts: the computed ones, then the --where ones.
    std::size_t ExpressionCount() const { return computed.size() + wheres.size(); }
    const PlannedExpression& Expression(std::size_t index) const;
};

// Adds the columns to host behind its -D variables and builds the plan for options. Returns the
// exit status: 0, or the status of a mistake, told on err.
int BuildJobPlan(const Options& options, const std::vector<std::string>& columns, RecordHost& host,
                 ReportCollector& reports, JobPlan& plan, std::ostream& err);

}  // namespace lvrcalc
