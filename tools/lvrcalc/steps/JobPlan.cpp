#include "steps/JobPlan.h"

#include "ExitStatus.h"
#include "Options.h"
#include "steps/RecordHost.h"

#include <algorithm>
#include <optional>
#include <ostream>

namespace lvrcalc {
namespace {

class PlanBuilder {
public:
    PlanBuilder(const Options& options, RecordHost& host, ReportCollector& reports, JobPlan& plan,
                std::ostream& err)
        : options_(options), host_(host), reports_(reports), plan_(plan), err_(err) {}

    int Build(const std::vector<std::string>& columns);

private:
    int DefineColumns(const std::vector<std::string>& columns);
    int ParseComputed();
    int ParseWheres();
    std::optional<ParsedExpression> ParseOne(const std::string& label, const std::string& text);
    void Bind();
    int ChooseOutputs();
    // The output column called name; nothing when there is none.
    std::optional<OutputColumn> Find(const std::string& name) const;

    const Options& options_;
    RecordHost& host_;
    ReportCollector& reports_;
    JobPlan& plan_;
    std::ostream& err_;
};

int PlanBuilder::Build(const std::vector<std::string>& columns) {
    plan_.typing = {options_.nulls, options_.decimalComma};
    plan_.valueText = options_.realFormat.empty()
                          ? ValueText::Shortest(options_.decimalComma)
                          : *ValueText::WithFormat(options_.realFormat, options_.decimalComma);
    plan_.delimiter = options_.delimiter;
    plan_.allowRagged = options_.allowRagged;
    if (const int status = DefineColumns(columns); status != kExitOk) {
        return status;
    }
    if (const int status = ParseComputed(); status != kExitOk) {
        return status;
    }
    if (const int status = ParseWheres(); status != kExitOk) {
        return status;
    }
    Bind();
    return ChooseOutputs();
}

int PlanBuilder::DefineColumns(const std::vector<std::string>& columns) {
    plan_.columns = columns;
    plan_.firstColumn = host_.size();
    for (auto name = columns.begin(); name != columns.end(); ++name) {
        if (host_.AddVariable(*name) != nullptr) {
            continue;
        }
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

int PlanBuilder::ParseComputed() {
    for (const ComputedOption& option : options_.computed) {
        const char* kind = option.written ? "--add" : "--let";
        std::string name;
        std::string text;
        if (!SplitAssignment(option.assignment, &name, &text)) {
            err_ << "lvrcalc: " << kind << " " << option.assignment << ": expected NAME=EXPR\n";
            return kExitUsage;
        }
        const std::string label = std::string(kind) + " " + name;
        // Parsed before the column exists, so that an expression cannot refer to its own
        // column; the columns computed after it do not exist yet either.
        std::optional<ParsedExpression> expression = ParseOne(label, text);
        if (!expression) {
            return kExitUsage;
        }
        if (host_.AddVariable(name) == nullptr) {
            err_ << "lvrcalc: " << label << ": a column or variable \"" << name
                 << "\" exists already, and --add and --let only make new ones (a --set that "
                    "replaces a column in place comes later): give it another name, with --drop "
                 << name << " to leave the old column out\n";
            return kExitUsage;
        }
        plan_.computed.push_back(
            {label, name, std::move(*expression), host_.size() - 1, option.written});
    }
    return kExitOk;
}

int PlanBuilder::ParseWheres() {
    for (const std::string& text : options_.wheres) {
        std::optional<ParsedExpression> expression = ParseOne("--where", text);
        if (!expression) {
            return kExitUsage;
        }
        plan_.wheres.push_back({"--where", "", std::move(*expression), 0, false});
    }
    return kExitOk;
}

std::optional<ParsedExpression> PlanBuilder::ParseOne(const std::string& label,
                                                      const std::string& text) {
    ParsedExpression parsed = ParsedExpression::Parse(host_, reports_, text, options_.allowXor);
    if (!parsed.ok()) {
        err_ << parsed.ErrorMessage(label);
        return std::nullopt;
    }
    err_ << parsed.WarningMessage(label);
    return parsed;
}

// Columns that no expression reads need no value, unless a computed name may reach any of them
// or --summary counts the text in every column.
void PlanBuilder::Bind() {
    std::vector<bool> referenced(host_.size(), false);
    bool computedNames = false;
    for (std::size_t i = 0; i < plan_.ExpressionCount(); ++i) {
        computedNames =
            host_.BindNames(plan_.Expression(i).expression.tree(), referenced) || computedNames;
    }
    const auto begin = referenced.begin() + static_cast<std::ptrdiff_t>(plan_.firstColumn);
    plan_.referenced.assign(begin, begin + static_cast<std::ptrdiff_t>(plan_.columns.size()));
    for (std::size_t i = 0; i < plan_.columns.size(); ++i) {
        if (plan_.referenced[i] || computedNames || options_.summary) {
            plan_.typedColumns.push_back(i);
        }
    }
}

std::optional<OutputColumn> PlanBuilder::Find(const std::string& name) const {
    const auto input = std::find(plan_.columns.begin(), plan_.columns.end(), name);
    if (input != plan_.columns.end()) {
        return OutputColumn{false, static_cast<std::size_t>(input - plan_.columns.begin())};
    }
    for (std::size_t i = 0; i < plan_.computed.size(); ++i) {
        if (plan_.computed[i].name == name) {
            return OutputColumn{true, i};
        }
    }
    return std::nullopt;
}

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
            plan_.outputs.push_back({false, i});
        }
        for (std::size_t i = 0; i < plan_.computed.size(); ++i) {
            if (plan_.computed[i].written) {
                plan_.outputs.push_back({true, i});
            }
        }
    }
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
    plan_.inputsFirst = plan_.outputs.size() >= plan_.columns.size();
    for (std::size_t i = 0; i < plan_.columns.size() && plan_.inputsFirst; ++i) {
        plan_.inputsFirst = !plan_.outputs[i].computed && plan_.outputs[i].index == i;
    }
    return kExitOk;
}

}  // namespace

const PlannedExpression& JobPlan::Expression(std::size_t index) const {
    return index < computed.size() ? computed[index] : wheres[index - computed.size()];
}

int BuildJobPlan(const Options& options, const std::vector<std::string>& columns, RecordHost& host,
                 ReportCollector& reports, JobPlan& plan, std::ostream& err) {
    PlanBuilder builder(options, host, reports, plan, err);
    return builder.Build(columns);
}

}  // namespace lvrcalc
