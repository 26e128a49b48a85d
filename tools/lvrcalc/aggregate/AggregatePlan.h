// AggregatePlan: what a --group-by or --composite run makes of the records that its steps keep.
// The --agg expressions and weights (and the composites' from and to) are evaluated as steps of
// their own, after the user's, so that both evaluation paths, the missing rule and the failure
// reports serve them as any step; AppendAggregateSteps adds them to the options, and
// BuildAggregatePlan finds them in the job's plan with the columns that key the rows. Built on
// one thread; read-only afterwards, by any number of threads.
#pragma once

#include "Options.h"
#include "aggregate/AggregateDefinition.h"
#include "aggregate/Composites.h"
#include "steps/JobPlan.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace lvrcalc {

struct AggregatePlan {
    enum class Mode { Records, Groups, Composites };
    static constexpr std::size_t kNoStep = static_cast<std::size_t>(-1);

    Mode mode = Mode::Records;
    std::vector<AggregateDefinition> definitions;
    std::vector<std::size_t> valueSteps;   // per definition, the step that evaluates its EXPR
    std::vector<std::size_t> weightSteps;  // per definition, its WEIGHT's step, or kNoStep
    // The columns of a group's key (--group-by), or the hole's; input columns or computed ones.
    std::vector<OutputColumn> keys;
    std::vector<std::string> keyNames;
    // Composites: the steps that read from and to, their columns' names, and the settings.
    std::size_t fromStep = kNoStep;
    std::size_t toStep = kNoStep;
    std::string fromName;
    std::string toName;
    CompositeSettings composite;

    bool aggregates() const { return mode != Mode::Records; }
    // The output's column names: the keys, for composites from, to and covered, then the --agg
    // names.
    std::vector<std::string> ColumnNames() const;
};

// Reads each --agg into aggregate->definitions and adds to options.steps the steps that --agg
// and --composite need. Returns the exit status: 0, or 2 after a --agg that cannot be read, told
// on err.
int AppendAggregateSteps(Options& options, AggregatePlan* aggregate, std::ostream& err);

// Fills the rest of aggregate from options and the plan, whose steps AppendAggregateSteps made.
// Returns the exit status: 0, or 2 after a column that is not there, told on err.
int BuildAggregatePlan(const Options& options, const JobPlan& plan, AggregatePlan* aggregate,
                       std::ostream& err);

}  // namespace lvrcalc
