/*
 * Turns each --agg, and a composite's from and to, into hidden Let steps appended to the options,
 * then finds those steps again by name in the job's plan. AppendAggregateSteps has to run before
 * the plan is built from the options, and BuildAggregatePlan after, on the same AggregatePlan. The
 * position in definitions links the two passes, since it is the number in the hidden step names.
 * The mode is settled from the options: a composite length chooses Composites even with --group-by
 * columns present, otherwise aggregates give Groups. Failures are written to err and returned as
 * an exit status.
 */
#include "aggregate/AggregatePlan.h"

#include "ExitStatus.h"

#include <algorithm>
#include <optional>
#include <ostream>

namespace lvrcalc {
namespace {

// The names of the steps lvrcalc adds start with a byte that no expression can name.
const std::string kHidden = "\x01";

std::string ValueName(std::size_t index) {
    return kHidden + "agg " + std::to_string(index);
}
std::string WeightName(std::size_t index) {
    return kHidden + "weight " + std::to_string(index);
}
// Both are built from kHidden, which has to stay defined above them, as a file's globals are
// initialized in order.
const std::string kFromName = kHidden + "from";
const std::string kToName = kHidden + "to";

void AddStep(Options& options, const std::string& name, const std::string& text,
             const std::string& label) {
    options.steps.push_back({StepOption::Kind::Let, name + "=" + text, label});
}

// An expression that reads the column called name, whatever the name holds.
std::string Reading(const std::string& name) {
    return "[" + name + "]";
}

std::string HoleName(const Options& options) {
    return options.holeColumn.empty() ? "hole_id" : options.holeColumn;
}

// Serves the hidden names, each added once, so the first match is the only one; filter steps are
// passed over.
std::optional<std::size_t> StepNamed(const JobPlan& plan, const std::string& name) {
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        if (!plan.steps[i].filters() && plan.steps[i].name == name) {
            return i;
        }
    }
    return std::nullopt;
}

// The column called name: an input column, or one that a user's step computes (the last one
// written to it, for a --set).
std::optional<OutputColumn> ColumnNamed(const JobPlan& plan, const std::string& name) {
    // Steps are searched before the input, so a computed column hides an input column of the same
    // name: if step 2 is the last to write au, the result is {true, 2} even when the input has an
    // au.
    for (std::size_t i = plan.steps.size(); i-- > 0;) {
        if (!plan.steps[i].filters() && plan.steps[i].name == name) {
            return OutputColumn{true, i};
        }
    }
    const auto input = std::find(plan.columns.begin(), plan.columns.end(), name);
    if (input == plan.columns.end()) {
        return std::nullopt;
    }
    return OutputColumn{false, static_cast<std::size_t>(input - plan.columns.begin())};
}

int CompositeProblem(const AggregatePlan& aggregate, std::ostream& err) {
    for (const AggregateDefinition& definition : aggregate.definitions) {
        if (!FunctionInfo(definition.function).composite) {
            err << "lvrcalc: --agg " << definition.name
                << ": a composite holds length-weighted values, "
                << "of which " << FunctionInfo(definition.function).name << " is none; --composite "
                << "offers " << AggregateFunctionNames(true) << "\n";
            return kExitUsage;
        }
    }
    return kExitOk;
}

}  // namespace

// A composite run over hole_id with one --agg called au gives hole_id, from, to, covered, au.
std::vector<std::string> AggregatePlan::ColumnNames() const {
    std::vector<std::string> names = keyNames;
    if (mode == Mode::Composites) {
        names.insert(names.end(), {fromName, toName, "covered"});
    }
    for (const AggregateDefinition& definition : definitions) {
        names.push_back(definition.name);
    }
    return names;
}

int AppendAggregateSteps(Options& options, AggregatePlan* aggregate, std::ostream& err) {
    for (std::size_t i = 0; i < options.aggregates.size(); ++i) {
        AggregateDefinition definition;
        std::string problem;
        if (!ReadAggregateDefinition(options.aggregates[i], &definition, &problem)) {
            err << "lvrcalc: " << problem << "\n";
            return kExitUsage;
        }
        const std::string label = "--agg " + definition.name;
        AddStep(options, ValueName(i), definition.expression, label);
        if (!definition.weight.empty()) {
            AddStep(options, WeightName(i), definition.weight, label + " (weight)");
        }
        // Moved last, once the label and both steps have been made from it.
        aggregate->definitions.push_back(std::move(definition));
    }
    // Needed even with no --agg, because from and to place the samples in their composites.
    if (options.compositeLength) {
        AddStep(options, kFromName,
                Reading(options.fromColumn.empty() ? "from" : options.fromColumn), "--from");
        AddStep(options, kToName, Reading(options.toColumn.empty() ? "to" : options.toColumn),
                "--to");
    }
    return kExitOk;
}

int BuildAggregatePlan(const Options& options, const JobPlan& plan, AggregatePlan* aggregate,
                       std::ostream& err) {
    if (options.aggregates.empty() && !options.compositeLength) {
        return kExitOk;
    }
    aggregate->mode =
        options.compositeLength ? AggregatePlan::Mode::Composites : AggregatePlan::Mode::Groups;
    for (std::size_t i = 0; i < aggregate->definitions.size(); ++i) {
        const AggregateDefinition& definition = aggregate->definitions[i];
        // Dereferenced without a check: the plan must come from the options that
        // AppendAggregateSteps extended, or the step is not there.
        aggregate->valueSteps.push_back(*StepNamed(plan, ValueName(i)));
        // kNoStep fills the place of an absent weight, which keeps weightSteps parallel to
        // definitions.
        aggregate->weightSteps.push_back(
            definition.weight.empty() ? AggregatePlan::kNoStep : *StepNamed(plan, WeightName(i)));
        aggregate->composite.functions.push_back(definition.function);
    }
    aggregate->keyNames = aggregate->mode == AggregatePlan::Mode::Composites
                              ? std::vector<std::string>{HoleName(options)}
                              : options.groupBy;
    const char* option =
        aggregate->mode == AggregatePlan::Mode::Composites ? "--hole" : "--group-by";
    for (const std::string& name : aggregate->keyNames) {
        const std::optional<OutputColumn> column = ColumnNamed(plan, name);
        if (!column) {
            err << "lvrcalc: " << option << ": no column \"" << name << "\"\n";
            return kExitUsage;
        }
        aggregate->keys.push_back(*column);
    }
    if (aggregate->mode != AggregatePlan::Mode::Composites) {
        return kExitOk;
    }
    aggregate->fromStep = *StepNamed(plan, kFromName);
    aggregate->toStep = *StepNamed(plan, kToName);
    // These fallbacks have to match the ones by which AppendAggregateSteps reads the columns, or
    // the output would name other columns than it holds.
    aggregate->fromName = options.fromColumn.empty() ? "from" : options.fromColumn;
    aggregate->toName = options.toColumn.empty() ? "to" : options.toColumn;
    aggregate->composite.length = *options.compositeLength;
    aggregate->composite.start = options.compositeStart;
    aggregate->composite.minCoverage = options.minCoverage;
    return CompositeProblem(*aggregate, err);
}

}  // namespace lvrcalc
