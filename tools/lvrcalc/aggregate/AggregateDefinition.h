// The aggregates of a --group-by or --composite run: the functions that --agg offers, as a
// table, and the reading of one --agg NAME=FUNC(EXPR[, WEIGHT]). Plain data; thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lvrcalc {

enum class AggregateFunction : unsigned char {
    Count,
    Sum,
    Mean,
    Min,
    Max,
    First,
    Last,
    WMean,
    StdDev,
    CountMissing,
};

struct AggregateFunctionInfo {
    AggregateFunction function;
    const char* name;
    bool weighted;   // takes a WEIGHT as its second argument (and only then)
    bool composite;  // offered by --composite, where every value is weighted by its length
};

// The function's row of the table.
const AggregateFunctionInfo& FunctionInfo(AggregateFunction function);
// The function of that name (lower case, as written in --agg), or nothing.
std::optional<AggregateFunction> FindAggregateFunction(std::string_view name);
// The names, separated by ", ", for messages and --help; with compositeOnly, those --composite
// offers.
std::string AggregateFunctionNames(bool compositeOnly);

struct AggregateDefinition {
    std::string name;  // the output column
    AggregateFunction function = AggregateFunction::Count;
    std::string expression;
    std::string weight;  // empty unless the function is weighted
};

// Reads "NAME=FUNC(EXPR)" or "NAME=FUNC(EXPR, WEIGHT)" into definition: the arguments are split at
// the first comma outside parentheses and string literals. False with problem set (definition then
// partly filled) when the text is not of that form, names no function of the table, or gives
// the function another number of arguments than it takes.
bool ReadAggregateDefinition(const std::string& text, AggregateDefinition* definition,
                             std::string* problem);

}  // namespace lvrcalc
