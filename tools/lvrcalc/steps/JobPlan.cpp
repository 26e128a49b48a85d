/*
 * Turns the parsed options and the input's column names into the plan that later evaluates every
 * record. Column names enter the host first, then nr, then each step's text is parsed and its
 * result column added, so an expression sees only names defined before it. With all steps parsed,
 * their names are bound, which shows which columns need values, how prev() groups and what is
 * written. Host positions and input column indexes are separate numberings that differ by
 * plan.firstColumn. The first mistake is told on err and ends the build with its exit status.
 */
#include "steps/JobPlan.h"

#include "ExitStatus.h"
#include "Options.h"
#include "steps/HostFunctions.h"
#include "steps/RecordHost.h"

#include <algorithm>
#include <optional>
#include <ostream>

namespace lvrcalc {
namespace {

// Serves one Build call: the methods append to the plan's vectors and never clear them, so the
// plan must start out empty. After a failure the plan holds only the parts finished before the
// mistake.
class PlanBuilder {
public:
    PlanBuilder(const Options& options, RecordHost& host, ReportCollector& reports, JobPlan& plan,
                std::ostream& err)
        : options_(options), host_(host), reports_(reports), plan_(plan), err_(err) {}

    int Build(const std::vector<std::string>& columns);

private:
    int DefineColumns(const std::vector<std::string>& columns);
    int ParseSteps();
    std::optional<ParsedExpression> ParseOne(std::size_t step, const std::string& label,
                                             const std::string& text);
    // The host position of the column that --set name replaces: an input column or one that a
    // step before computes. False when there is none.
    bool SetTarget(const std::string& name, std::size_t* position) const;
    // The label of the step after step that computes name; empty when none does.
    std::string LaterStep(std::size_t step, const std::string& name) const;
    void AddRecordNumber();
    void Bind();
    // The groups within which prev() looks.
    int GroupPrevious();
    int ChooseOutputs();
    // How an input column is written: from the last --set that replaces it, or as read.
    OutputColumn Written(OutputColumn input) const;
    // The output column called name; nothing when there is none.
    std::optional<OutputColumn> Find(const std::string& name) const;

    const Options& options_;
    RecordHost& host_;
    ReportCollector& reports_;
    JobPlan& plan_;
    std::ostream& err_;
};

// The order of the calls matters. nr comes after the columns so that an input column of that name
// wins, and before the steps so that they can read it. Bind needs every step's position to exist,
// and GroupPrevious looks for prev() calls in trees that Bind has bound.
int PlanBuilder::Build(const std::vector<std::string>& columns) {
    plan_.typing = options_.typing;
    // A non-empty realFormat must be one that WithFormat accepts, as its result is dereferenced
    // untested.
    plan_.valueText = options_.realFormat.empty()
                          ? ValueText::Shortest(plan_.typing.decimalComma)
                          : *ValueText::WithFormat(options_.realFormat, plan_.typing.decimalComma);
    plan_.delimiter = options_.delimiter;
    plan_.outputDelimiter = options_.outputDelimiter.value_or(options_.delimiter);
    plan_.jsonLines = options_.jsonLines;
    plan_.allowRagged = options_.allowRagged;
    if (const int status = DefineColumns(columns); status != kExitOk) {
        return status;
    }
    AddRecordNumber();
    if (const int status = ParseSteps(); status != kExitOk) {
        return status;
    }
    Bind();
    if (const int status = GroupPrevious(); status != kExitOk) {
        return status;
    }
    return ChooseOutputs();
}

int PlanBuilder::DefineColumns(const std::vector<std::string>& columns) {
    // Taken before any column is added, so it equals the number of names already in the host. With
    // two -D variables it is 2, and input column i sits at position 2 + i.
    plan_.firstColumn = host_.size();
    for (auto name = columns.begin(); name != columns.end(); ++name) {
        if (host_.AddName(*name)) {
            // The plan keeps views of the host's names, not of the columns argument, so the host
            // must outlive the plan.
            plan_.columns.push_back(host_.name(host_.size() - 1));
            continue;
        }
        // Reached only when the host refused the name. Searching just the columns before this one
        // tells the two causes apart: a hit is a repeated header name, an error of the input;
        // otherwise the name was in the host beforehand, an error of the command line.
        if (std::find(columns.begin(), name, *name) != name) {
            err_ << "lvrcalc: " << *options_.csvPath << ": the header names column \"" << *name
                 << "\" twice\n";
            return kExitInputOutput;
        }
        err_ << "lvrcalc: -D " << *name << ": " << *options_.csvPath
             << " has a column of that name\n";
        return kExitUsage;
    }
    return kExitOk;
}

const char* KindOption(StepOption::Kind kind) {
    switch (kind) {
        case StepOption::Kind::Add:
            return "--add";
        case StepOption::Kind::Let:
            return "--let";
        case StepOption::Kind::Set:
            return "--set";
        case StepOption::Kind::Where:
            break;
    }
    return "--where";
}

int PlanBuilder::ParseSteps() {
    for (std::size_t step = 0; step < options_.steps.size(); ++step) {
        const StepOption& option = options_.steps[step];
        const bool filters = option.kind == StepOption::Kind::Where;
        const std::string kind = KindOption(option.kind);
        std::string name;
        std::string text = option.text;
        if (!filters && !SplitAssignment(option.text, &name, &text)) {
            err_ << "lvrcalc: " << kind << " " << option.text << ": expected NAME=EXPR\n";
            return kExitUsage;
        }
        // A label given with the option wins; otherwise it is "--where" or, for example, "--add
        // ratio".
        const std::string label = !option.label.empty() ? option.label
                                  : filters             ? kind
                                                        : kind + " " + name;
        // Parsed before the column exists, so that an expression cannot refer to its own
        // column; the columns of the steps after it do not exist yet either.
        std::optional<ParsedExpression> expression = ParseOne(step, label, text);
        if (!expression) {
            return kExitUsage;
        }
        // Stays 0 for a --where, which is also a real host position, so check filters() before
        // using a step's position.
        std::size_t position = 0;
        // A --set takes over the existing position instead of adding one. Its expression may read
        // the old value, as in --set x=x+1, and later steps that name x read the same position.
        if (option.kind == StepOption::Kind::Set) {
            if (!SetTarget(name, &position)) {
                err_ << "lvrcalc: " << label << ": no column \"" << name
                     << "\" to replace (--add makes a new one)\n";
                return kExitUsage;
            }
        } else if (!filters && host_.AddVariable(name) == nullptr) {
            err_ << "lvrcalc: " << label << ": a column or variable \"" << name
                 << "\" exists already, and --add and --let only make new ones: --set " << name
                 << "=EXPR replaces it in place, or give the new one another name\n";
            return kExitUsage;
        } else if (!filters) {
            // A new variable is appended, so it holds the host's last position.
            position = host_.size() - 1;
        }
        // Each option yields exactly one step, filters included, so an index into plan_.steps is
        // also the index into options_.steps.
        plan_.steps.push_back({label, name, std::move(*expression), position, option.kind});
    }
    return kExitOk;
}

// Positions below firstColumn belong to -D variables, which --set may not replace: with two of
// them, position 1 is refused and position 2, the first input column, is accepted.
bool PlanBuilder::SetTarget(const std::string& name, std::size_t* position) const {
    return host_.Find(name, position) && *position >= plan_.firstColumn;
}

std::optional<ParsedExpression> PlanBuilder::ParseOne(std::size_t step, const std::string& label,
                                                      const std::string& text) {
    ParsedExpression parsed = ParsedExpression::Parse(host_, reports_, text, options_.allowXor);
    if (parsed.ok()) {
        err_ << parsed.WarningMessage(label);
        return parsed;
    }
    // A failure other than an unknown name leaves unknownName() empty, for which LaterStep finds
    // nothing, so the parser's own message is shown.
    const std::string later = LaterStep(step, parsed.unknownName());
    if (later.empty()) {
        err_ << parsed.ErrorMessage(label);
        return std::nullopt;
    }
    err_ << "lvrcalc: " << label << ": \"" << parsed.unknownName()
         << "\" is computed by a later step (" << later
         << "); steps run in the order given, so move that step before this one\n";
    return std::nullopt;
}

// Splits the raw options again, because the later steps are not in the plan yet. For --add a=b+1
// followed by --add b=2 it returns "--add b". The search starts after step, so --add a=a+1 is
// reported as a plain unknown name.
std::string PlanBuilder::LaterStep(std::size_t step, const std::string& name) const {
    if (name.empty()) {
        return "";
    }
    for (std::size_t later = step + 1; later < options_.steps.size(); ++later) {
        const StepOption& option = options_.steps[later];
        std::string laterName;
        std::string text;
        if (option.kind != StepOption::Kind::Where &&
            SplitAssignment(option.text, &laterName, &text) && laterName == name) {
            return std::string(KindOption(option.kind)) + " " + name;
        }
    }
    return "";
}

// nr is a variable of the host's; an input column or -D variable of that name keeps it.
void PlanBuilder::AddRecordNumber() {
    if (host_.AddVariable("nr") != nullptr) {
        plan_.recordNumber = host_.size() - 1;
        plan_.readsRecordNumber = true;  // until Bind knows whether an expression reads it
    }
}

// Group names are checked only when some step calls prev(). An empty list of names leaves
// previousGroup empty, which makes the whole table one group.
int PlanBuilder::GroupPrevious() {
    for (const PlannedStep& step : plan_.steps) {
        plan_.readsPrevious = plan_.readsPrevious || CallsPrevious(step.expression.tree());
    }
    if (!plan_.readsPrevious) {
        return kExitOk;
    }
    std::vector<std::string> names = options_.groupBy;
    // A hole column or a composite length overrides --group-by; a composite length without a hole
    // column groups by "hole_id".
    if (!options_.holeColumn.empty() || options_.compositeLength) {
        names = {options_.holeColumn.empty() ? "hole_id" : options_.holeColumn};
    }
    for (const std::string& name : names) {
        const auto input = std::find(plan_.columns.begin(), plan_.columns.end(), name);
        if (input == plan_.columns.end()) {
            err_ << "lvrcalc: prev() looks within the group of each record, which the input's "
                    "columns key: \""
                 << name << "\" is none of them\n";
            return kExitUsage;
        }
        // An index into the input columns, not a host position; a computed column cannot be a key.
        plan_.previousGroup.push_back(static_cast<std::size_t>(input - plan_.columns.begin()));
    }
    return kExitOk;
}

// Columns that no expression reads need no value, unless a computed name may reach any of them;
// --summary counts the text in every column.
void PlanBuilder::Bind() {
    // Sized once all steps are parsed, so that it has an entry for every host position.
    std::vector<bool> referenced(host_.size(), false);
    bool computedNames = false;
    for (const PlannedStep& step : plan_.steps) {
        // BindNames must stay on the left of ||: on the right it would be skipped after the first
        // computed name, leaving the later trees unbound.
        computedNames = host_.BindNames(step.expression.tree(), referenced) || computedNames;
    }
    const auto begin = referenced.begin() + static_cast<std::ptrdiff_t>(plan_.firstColumn);
    // Cuts the host-wide flags down to the input columns: with firstColumn 2 and three columns,
    // positions 2 to 4 become entries 0 to 2.
    plan_.referenced.assign(begin, begin + static_cast<std::ptrdiff_t>(plan_.columns.size()));
    for (std::size_t p = 0; p < plan_.firstColumn; ++p) {
        plan_.live.push_back(p);
    }
    // The flag is tested first because recordNumber means nothing without it: it is still 0, the
    // position of some other name.
    plan_.readsRecordNumber =
        plan_.readsRecordNumber && (computedNames || referenced[plan_.recordNumber]);
    for (std::size_t i = 0; i < plan_.columns.size(); ++i) {
        if (plan_.referenced[i] || computedNames) {
            plan_.typedColumns.push_back(i);
            plan_.live.push_back(plan_.firstColumn + i);
        }
        if (plan_.referenced[i] || computedNames || options_.summary) {
            plan_.countedColumns.push_back(i);
        }
    }
    // A --set of a typed column, or a second --set of one column, finds its position listed
    // already; a --set of a column that no expression reads adds it here.
    for (const PlannedStep& step : plan_.steps) {
        if (!step.filters() &&
            std::find(plan_.live.begin(), plan_.live.end(), step.position) == plan_.live.end()) {
            plan_.live.push_back(step.position);
        }
    }
}

// Input columns come first, then steps by name, --let included; -D variables are not searched.
// After --add a and --set a the --add step is returned, the same index that ChooseOutputs lists by
// default, so --drop a matches it. Both steps share one position.
std::optional<OutputColumn> PlanBuilder::Find(const std::string& name) const {
    const auto input = std::find(plan_.columns.begin(), plan_.columns.end(), name);
    if (input != plan_.columns.end()) {
        return Written(
            OutputColumn{false, static_cast<std::size_t>(input - plan_.columns.begin())});
    }
    for (std::size_t i = 0; i < plan_.steps.size(); ++i) {
        if (!plan_.steps[i].filters() && plan_.steps[i].name == name) {
            return OutputColumn{true, i};
        }
    }
    return std::nullopt;
}

// Searches backwards so that the last --set wins: with steps 1 and 3 both replacing x, the result
// is {true, 3}.
OutputColumn PlanBuilder::Written(OutputColumn input) const {
    for (std::size_t i = plan_.steps.size(); i-- > 0;) {
        if (plan_.steps[i].kind == StepOption::Kind::Set &&
            plan_.steps[i].position == plan_.firstColumn + input.index) {
            return OutputColumn{true, i};
        }
    }
    return input;
}

// --select fixes both order and repetition. Without it, the input columns come in their own order,
// a replaced one in its old place, followed by the --add columns; --let columns are left out.
int PlanBuilder::ChooseOutputs() {
    for (const std::string& name : options_.select) {
        const std::optional<OutputColumn> column = Find(name);
        if (!column) {
            err_ << "lvrcalc: --select: no column \"" << name << "\"\n";
            return kExitUsage;
        }
        plan_.outputs.push_back(*column);
    }
    if (options_.select.empty()) {
        for (std::size_t i = 0; i < plan_.columns.size(); ++i) {
            plan_.outputs.push_back(Written({false, i}));
        }
        for (std::size_t i = 0; i < plan_.steps.size(); ++i) {
            if (plan_.steps[i].kind == StepOption::Kind::Add) {
                plan_.outputs.push_back({true, i});
            }
        }
    }
    // Names resolve through Find just as for --select, so a replaced column is matched in its
    // computed form. Every occurrence goes, and dropping a known column that is not among the
    // outputs, such as a --let, changes nothing.
    for (const std::string& name : options_.drop) {
        const std::optional<OutputColumn> column = Find(name);
        if (!column) {
            err_ << "lvrcalc: --drop: no column \"" << name << "\"\n";
            return kExitUsage;
        }
        const auto same = [&](const OutputColumn& c) {
            return c.computed == column->computed && c.index == column->index;
        };
        plan_.outputs.erase(std::remove_if(plan_.outputs.begin(), plan_.outputs.end(), same),
                            plan_.outputs.end());
    }
    for (const OutputColumn& column : plan_.outputs) {
        if (plan_.jsonLines) {
            // These are views into plan_.steps and the host's names, so the steps must not change
            // from here on.
            plan_.outputNames.push_back(column.computed ? plan_.steps[column.index].name
                                                        : plan_.columns[column.index]);
        }
    }
    // The size test keeps outputs[i] within range in the loop. Outputs a, b, c, ratio for the
    // input a, b, c give true; a --set of b makes outputs[1] computed and gives false.
    plan_.inputsFirst = plan_.outputs.size() >= plan_.columns.size();
    for (std::size_t i = 0; i < plan_.columns.size() && plan_.inputsFirst; ++i) {
        plan_.inputsFirst = !plan_.outputs[i].computed && plan_.outputs[i].index == i;
    }
    return kExitOk;
}

}  // namespace

int BuildJobPlan(const Options& options, const std::vector<std::string>& columns, RecordHost& host,
                 ReportCollector& reports, JobPlan& plan, std::ostream& err) {
    PlanBuilder builder(options, host, reports, plan, err);
    return builder.Build(columns);
}

}  // namespace lvrcalc
