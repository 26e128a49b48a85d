// lvrcalc's aggregates as units: the reading of --agg, the accumulators, and the group table's
// order of first appearance.

#include "aggregate/Accumulator.h"
#include "aggregate/AggregateDefinition.h"
#include "aggregate/GroupTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using lvrcalc::Accumulator;
using lvrcalc::AggregateFunction;
using ::testing::HasSubstr;

// Stands for a missing value or weight in the inputs, and for no answer in the results.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// NoValueGivesNoAnswer walks this list, so a function left out of it goes untested there.
constexpr AggregateFunction kAll[] = {AggregateFunction::Count,  AggregateFunction::Sum,
                                      AggregateFunction::Mean,   AggregateFunction::Min,
                                      AggregateFunction::Max,    AggregateFunction::First,
                                      AggregateFunction::Last,   AggregateFunction::WMean,
                                      AggregateFunction::StdDev, AggregateFunction::CountMissing};

const char* Name(AggregateFunction function) {
    return lvrcalc::FunctionInfo(function).name;
}

// Feeds the pairs in order to one fresh accumulator, since First and Last depend on the order.
// Empty weights mean 1 for each value; otherwise there must be at least as many weights as values,
// because they are indexed without a check.
double Accumulate(AggregateFunction function, const std::vector<double>& values,
                  const std::vector<double>& weights) {
    Accumulator accumulator;
    for (std::size_t i = 0; i < values.size(); ++i) {
        accumulator.Add(function, values[i], weights.empty() ? 1.0 : weights[i]);
    }
    return accumulator.Result(function);
}

TEST(LvrcalcAggregateDefinition, ReadsNameFunctionAndArguments) {
    struct Case {
        const char* text;
        const char* name;
        AggregateFunction function;
        const char* expression;
        const char* weight;
    };
    // The weight starts at a comma outside parentheses and quotes: in wmean(max(a, b), if(c, 1,
    // 2)) only the middle comma splits, and in len("(,") neither quoted character counts. Blanks
    // around an argument are dropped, and brackets let a name hold a space or a percent sign.
    const Case cases[] = {
        {"cu=mean(cu_pct)", "cu", AggregateFunction::Mean, "cu_pct", ""},
        {"cu=wmean(cu_pct, to - from)", "cu", AggregateFunction::WMean, "cu_pct", "to - from"},
        {"n=count_missing( cu )", "n", AggregateFunction::CountMissing, "cu", ""},
        {"x=wmean(max(a, b), if(c, 1, 2))", "x", AggregateFunction::WMean, "max(a, b)",
         "if(c, 1, 2)"},
        {"x=wmean(a, len(\"(,\"))", "x", AggregateFunction::WMean, "a", "len(\"(,\")"},
        {"x=first(substr('a,b', 1, 1))", "x", AggregateFunction::First, "substr('a,b', 1, 1)", ""},
        {"[grade %]=max(cu)", "grade %", AggregateFunction::Max, "cu", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        lvrcalc::AggregateDefinition definition;
        std::string problem;
        // A refused text ends the test here, since the checks below need a definition that was
        // read.
        ASSERT_TRUE(lvrcalc::ReadAggregateDefinition(c.text, &definition, &problem)) << problem;
        EXPECT_EQ(definition.name, c.name);
        EXPECT_EQ(definition.function, c.function);
        EXPECT_EQ(definition.expression, c.expression);
        EXPECT_EQ(definition.weight, c.weight);
    }
}

TEST(LvrcalcAggregateDefinition, SaysWhatIsWrong) {
    // The second text is only a part of the expected problem. An empty argument is refused like an
    // absent one, as mean() and wmean(a, ) show.
    const std::pair<const char*, const char*> cases[] = {
        {"mean(cu)", "NAME=FUNC(EXPR)"},
        {"cu=cu_pct", "applied to an expression"},
        {"cu=average(cu_pct)", "no aggregate function average; there are count, sum, mean"},
        {"cu=wmean(cu_pct)", "wmean takes an expression and a weight: wmean(EXPR, WEIGHT)"},
        {"cu=mean(cu_pct, len)", "mean takes one expression: mean(EXPR)"},
        {"cu=mean()", "mean takes one expression"},
        {"cu=wmean(a, )", "wmean takes an expression and a weight"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        lvrcalc::AggregateDefinition definition;
        std::string problem;
        EXPECT_FALSE(lvrcalc::ReadAggregateDefinition(text, &definition, &problem));
        EXPECT_THAT(problem, HasSubstr(message));
    }
}

// Missing values are skipped and counted; every answer is checked against a plain two-pass
// computation over the values that are present.
TEST(LvrcalcAccumulator, SkipsAndCountsMissingValues) {
    // Four values are present, 1, 4, 2 and 8, with sum 15 and mean 3.75.
    const std::vector<double> values = {1.0, kNaN, 4.0, 2.0, kNaN, 8.0};
    // Index 3 has a value but no weight, so it drops out of WMean alone, which is left with (1 * 1
    // + 4 * 2 + 8 * 0.5) / (1 + 2 + 0.5) = 13 / 3.5.
    const std::vector<double> weights = {1.0, 3.0, 2.0, kNaN, 1.0, 0.5};
    // The squared distances of 1, 4, 2 and 8 from 3.75, divided by n - 1 = 3: the sample
    // deviation.
    const double stddev = std::sqrt((2.75 * 2.75 + 0.25 * 0.25 + 1.75 * 1.75 + 4.25 * 4.25) / 3);
    const std::pair<AggregateFunction, double> cases[] = {
        {AggregateFunction::Count, 4},
        {AggregateFunction::CountMissing, 2},
        {AggregateFunction::Sum, 15},
        {AggregateFunction::Mean, 3.75},
        {AggregateFunction::Min, 1},
        {AggregateFunction::Max, 8},
        {AggregateFunction::First, 1},
        {AggregateFunction::Last, 8},
        {AggregateFunction::WMean, (1.0 + 8.0 + 4.0) / 3.5},  // the record with no weight is out
        {AggregateFunction::StdDev, stddev},
    };
    for (const auto& [function, expected] : cases) {
        SCOPED_TRACE(Name(function));
        EXPECT_DOUBLE_EQ(Accumulate(function, values, weights), expected);
    }
    Accumulator wmean;
    for (std::size_t i = 0; i < values.size(); ++i) {
        wmean.Add(AggregateFunction::WMean, values[i], weights[i]);
    }
    // Indexes 1 and 4 lack a value and index 3 lacks a weight; for WMean either one makes the
    // record missing.
    EXPECT_EQ(wmean.missing(), 3u);
}

// Without a value there is no answer (an empty field), but for the counts.
TEST(LvrcalcAccumulator, NoValueGivesNoAnswer) {
    for (const AggregateFunction function : kAll) {
        SCOPED_TRACE(Name(function));
        const double result = Accumulate(function, {kNaN, kNaN}, {});
        switch (function) {
            case AggregateFunction::Count:
                EXPECT_EQ(result, 0.0);
                break;
            case AggregateFunction::CountMissing:
                EXPECT_EQ(result, 2.0);
                break;
            default:
                EXPECT_TRUE(std::isnan(result));
        }
    }
    // A single value leaves n - 1 = 0 as the divisor.
    EXPECT_TRUE(std::isnan(Accumulate(AggregateFunction::StdDev, {5.0}, {})));
    // The weights 1 and -1 add up to 0, so there is nothing to divide by although both values are
    // present.
    EXPECT_TRUE(std::isnan(Accumulate(AggregateFunction::WMean, {5.0, 6.0}, {1.0, -1.0})));
}

TEST(LvrcalcAccumulator, SumsAreCompensated) {
    // Plain addition of ten times 0.1 ends at 0.9999999999999999, so the exact comparison fails
    // without compensation.
    EXPECT_EQ(Accumulate(AggregateFunction::Sum, std::vector<double>(10, 0.1), {}), 1.0);
    // 1e16 + 1 rounds back to 1e16 in a double, so a plain sum would end at 0. The lost 1 has to
    // be kept apart until -1e16 has cancelled the large term.
    EXPECT_EQ(Accumulate(AggregateFunction::Sum, {1e16, 1.0, -1e16}, {}), 1.0);
    EXPECT_EQ(Accumulate(AggregateFunction::Mean, {1e16, 1.0, -1e16}, {}), 1.0 / 3);
    const double infinity = std::numeric_limits<double>::infinity();
    // Computing a correction from an infinite sum takes infinity minus infinity, which is NaN;
    // that must not reach the result.
    EXPECT_EQ(Accumulate(AggregateFunction::Sum, {1.0, infinity, 2.0}, {}), infinity);
    // The spread of values far from 0 keeps its digits (a sum of squares would not).
    EXPECT_DOUBLE_EQ(Accumulate(AggregateFunction::StdDev, {1e9 + 1, 1e9 + 2, 1e9 + 3}, {}), 1.0);
}

TEST(LvrcalcGroupKey, FieldsNeverRunTogether) {
    lvrcalc::GroupKey ab;
    // One field holding a comma must differ from the two fields a and b, or two different groups
    // would be merged.
    ab.Append("a,b");
    lvrcalc::GroupKey a_b;
    a_b.Append("a");
    a_b.Append("b");
    EXPECT_NE(ab.text(), a_b.text());
    lvrcalc::GroupKey nul;
    // The length 3 is needed, because a string built from the literal alone would stop at the zero
    // byte. Fields must give back that byte and the empty field after it.
    nul.Append(std::string("x\0y", 3));
    nul.Append("");
    nul.Append("z");
    EXPECT_THAT(lvrcalc::GroupKey::Fields(nul.text()),
                ::testing::ElementsAre(std::string("x\0y", 3), "", "z"));
}

// Groups come out in order of first appearance and need not be contiguous; a table without
// functions only numbers them.
TEST(LvrcalcGroupTable, GroupsInOrderOfFirstAppearance) {
    // The position in this list is the function number that Add and Result take below: 0 is the
    // count, 1 the first value.
    const std::vector<AggregateFunction> functions = {AggregateFunction::Count,
                                                      AggregateFunction::First};
    const char* keys[] = {"B", "A", "B", "C", "A", "D", "B"};
    lvrcalc::GroupTable table(functions);
    lvrcalc::GroupTable numbers({});
    for (int i = 0; i < 7; ++i) {
        // A new key gets the next number and a known key its old one, so the seven keys give 0, 1,
        // 0, 2, 1, 3, 0.
        const std::size_t group = table.Find(keys[i]);
        table.Add(group, 0, 1.0);
        // The value added is the loop index, so First tells where a key appeared first: C at 3, D
        // at 5.
        table.Add(group, 1, i);
        EXPECT_EQ(numbers.Find(keys[i]), group);
    }
    // Fatal on a mismatch, since the loop below reads groups 0 to 3.
    ASSERT_EQ(table.size(), 4u);
    const char* order[] = {"B", "A", "C", "D"};
    const double counts[] = {3, 2, 1, 1};
    const double firsts[] = {0, 1, 3, 5};
    for (std::size_t group = 0; group < 4; ++group) {
        EXPECT_EQ(table.key(group), order[group]);
        EXPECT_EQ(table.Result(group, 0), counts[group]);
        EXPECT_EQ(table.Result(group, 1), firsts[group]);
    }
    table.Clear();
    EXPECT_EQ(table.size(), 0u);
    // Numbering starts again at 0 after Clear, the number that B had before.
    EXPECT_EQ(table.Find("Z"), 0u);
}

}  // namespace
