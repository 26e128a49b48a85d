/*
 * Parses an --agg argument into a name, a function, an expression and an optional weight, and
 * holds the table of functions that the lookups and messages draw on. ReadAggregateDefinition
 * works from the outside in: it splits off the name, then finds the function before the first
 * parenthesis, then cuts the arguments at their top-level comma. The expressions are passed on as
 * text and are not parsed here.
 */
#include "aggregate/AggregateDefinition.h"

#include "Options.h"

#include <array>
#include <cctype>

namespace lvrcalc {
namespace {

using F = AggregateFunction;

// In the enumeration's order; --composite weighs every value by the length it covers, so that
// a sum or a spread of such values would mean something else than its name says.
constexpr std::array<AggregateFunctionInfo, 10> kFunctions = {{
    {F::Count, "count", false, true},
    {F::Sum, "sum", false, false},
    {F::Mean, "mean", false, true},
    {F::Min, "min", false, true},
    {F::Max, "max", false, true},
    {F::First, "first", false, true},
    {F::Last, "last", false, true},
    {F::WMean, "wmean", true, true},
    {F::StdDev, "stddev", false, false},
    {F::CountMissing, "count_missing", false, true},
}};
// FunctionInfo uses the enumerator's value as an index, so a new function needs its row at the
// matching position. The assert compares the number of rows; their order has to be kept by hand.
static_assert(kFunctions.size() == static_cast<std::size_t>(F::CountMissing) + 1,
              "one row per aggregate function, in order");

std::string_view Trimmed(std::string_view text) {
    // The cast matters because isspace is undefined for negative values, which bytes above 127
    // become where char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.remove_suffix(1);
    }
    return text;
}

// The position of the first comma of arguments outside parentheses and string literals
// (quoted by " or ', with backslash escapes), or npos.
std::size_t ArgumentComma(std::string_view arguments) {
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const char c = arguments[i];
        if (quote != 0) {
            if (c == '\\') {
                // Skips the escaped character, so that \" inside a literal does not end it.
                ++i;
            } else if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            // Only a comma at depth 0 separates arguments: in "max(a, b), w" the one at 5 is
            // inside the call and the result is 9.
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace

const AggregateFunctionInfo& FunctionInfo(AggregateFunction function) {
    return kFunctions[static_cast<std::size_t>(function)];
}

std::optional<AggregateFunction> FindAggregateFunction(std::string_view name) {
    // The match is exact, case included: "Mean" is not found.
    for (const AggregateFunctionInfo& info : kFunctions) {
        if (name == info.name) {
            return info.function;
        }
    }
    return std::nullopt;
}

std::string AggregateFunctionNames(bool compositeOnly) {
    std::string names;
    for (const AggregateFunctionInfo& info : kFunctions) {
        if (compositeOnly && !info.composite) {
            continue;
        }
        names += (names.empty() ? "" : ", ") + std::string(info.name);
    }
    return names;
}

// Returns false with problem set on bad input. The fields of definition are filled in as parsing
// proceeds, so after a failure it may be partly written and should not be used.
bool ReadAggregateDefinition(const std::string& text, AggregateDefinition* definition,
                             std::string* problem) {
    std::string call;
    if (!SplitAssignment(text, &definition->name, &call)) {
        *problem = "--agg takes NAME=FUNC(EXPR), for example cu=mean(cu_pct)";
        return false;
    }
    const std::string_view trimmed = Trimmed(call);
    const std::size_t open = trimmed.find('(');
    // The order of the tests matters: an empty call has no parenthesis, so back() is not reached
    // on an empty view.
    if (open == std::string_view::npos || trimmed.back() != ')') {
        *problem = "--agg " + definition->name + ": FUNC(EXPR) is one of " +
                   AggregateFunctionNames(false) + " applied to an expression";
        return false;
    }
    const std::string_view name = Trimmed(trimmed.substr(0, open));
    const std::optional<AggregateFunction> function = FindAggregateFunction(name);
    if (!function) {
        *problem = "--agg " + definition->name + ": no aggregate function " + std::string(name) +
                   "; there are " + AggregateFunctionNames(false);
        return false;
    }
    definition->function = *function;
    // Takes what lies between the outer parentheses: "mean(cu_pct)" has 12 characters and open is
    // 4, so 12 - 4 - 2 = 6 are taken from 5. The length cannot wrap, as the closing parenthesis
    // comes after open.
    const std::string_view arguments = trimmed.substr(open + 1, trimmed.size() - open - 2);
    const std::size_t comma = ArgumentComma(arguments);
    // Without a comma, comma is npos and substr takes all of the arguments.
    definition->expression = std::string(Trimmed(arguments.substr(0, comma)));
    definition->weight = comma == std::string_view::npos
                             ? std::string()
                             : std::string(Trimmed(arguments.substr(comma + 1)));
    const bool weighted = FunctionInfo(*function).weighted;
    // An unweighted function is tested for the comma, not for a weight, so that "mean(x,)" is
    // refused although its weight is empty. A second comma in wmean stays in the weight's text.
    if (definition->expression.empty() || (weighted && definition->weight.empty()) ||
        (!weighted && comma != std::string_view::npos)) {
        *problem =
            "--agg " + definition->name + ": " + std::string(name) +
            (weighted ? " takes an expression and a weight: " + std::string(name) + "(EXPR, WEIGHT)"
                      : " takes one expression: " + std::string(name) + "(EXPR)");
        return false;
    }
    return true;
}

}  // namespace lvrcalc
