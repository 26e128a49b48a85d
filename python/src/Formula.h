// Formula: one parsed expression with what the module needs to evaluate it over columns: its
// text, its tree, the literal variable names it reads (its slots), which of them it reads only as
// reals, and whether it also reads variables by computed names. The formula owns its tree and
// destroys it with the module's hooks. Immutable once parsed: any number of threads may dump, type
// and evaluate it at once.
#pragma once

#include "ColumnSet.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lvrpy {

// Why a text is no expression: where parsing stopped and what the library reported.
struct SyntaxProblem {
    std::size_t offset = 0;
    std::string message;
};

class Formula {
public:
    // The formula of text, or null with *problem filled in. A ^ (the bitwise exclusive or, where
    // users as a rule mean a power) fails the parse unless allowXor.
    static std::unique_ptr<Formula> Parse(const std::string& text, bool allowXor,
                                          SyntaxProblem* problem);

    ~Formula();
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;

    const std::string& text() const { return text_; }
    LVRUTL_EXPR* tree() const { return tree_; }
    // The variables with literal names, in the order they first appear.
    const std::vector<std::string>& names() const { return names_; }
    // Whether every occurrence of the slot's variable is an operand of arithmetic or of a numeric
    // function, which reads it as a real whatever its type.
    bool ReadsOnlyAsReal(std::size_t slot) const { return readsAsReal_[slot]; }
    // Whether some variable's name is computed (grade[i], *n): it may read any column.
    bool readsComputedNames() const { return readsComputedNames_; }

    std::string Dump() const;
    // The type of the formula's value, its variables having the types of columns' columns.
    LVRUTL_EXPR_TYPE Type(const ColumnSet& columns) const;

private:
    Formula(std::string text, LVRUTL_EXPR* tree);
    void MarkVariables(LVRUTL_EXPR* node);

    std::string text_;
    LVRUTL_EXPR* tree_;
    std::vector<std::string> names_;
    std::vector<bool> readsAsReal_;  // per slot
    bool readsComputedNames_ = false;
};

}  // namespace lvrpy
