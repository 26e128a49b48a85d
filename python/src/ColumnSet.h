// ColumnSet: the named columns that one evaluation reads, already in the form the hooks and the
// compiled program read: numbers as doubles (a bool as 0 or 1, an int exactly, a missing value as
// NaN), everything else as one cell per record. A numeric column either points at the caller's
// buffer, which the caller keeps alive and unchanged while the set is used, or owns a converted
// copy. A scalar is a column of one value that every record reads. Columns are shared, read-only,
// by the sets of several formulas over the same data. Built by one thread, then read by any number.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExprValue.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace lvrpy {

// One value outside the numeric columns: an object column's element, a scalar, a result.
struct Cell {
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_NULL;
    double number = 0.0;  // BOOL (0 or 1), INT (exact), REAL
    std::string text;     // STRING, as bytes
};

struct Column {
    // What the variable's type hook answers: the one type of all its values, or UNSET when the
    // values differ in type or some are null.
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    // Numeric columns: one double per record (one in all for a scalar); null for cells.
    const double* numbers = nullptr;
    std::vector<double> ownNumbers;  // the converted copy numbers points into, if any
    std::vector<Cell> cells;         // the values of a column that is not numeric
    bool scalar = false;

    bool IsNumeric() const { return numbers != nullptr; }
    std::size_t Index(std::size_t record) const { return scalar ? 0 : record; }
};

class ColumnSet {
public:
    // Adds column as name, or in place of the one of that name.
    void Add(const std::string& name, std::shared_ptr<const Column> column);

    const Column* Find(const std::string& name) const;

    // The columns behind the expression's literal names, in the order of its names (its slots);
    // an entry is null for a name that the set lacks.
    void BindSlots(const std::vector<std::string>& names);
    const Column* Slot(std::size_t slot) const {
        return slot < slots_.size() ? slots_[slot] : nullptr;
    }

private:
    std::unordered_map<std::string, std::shared_ptr<const Column>> byName_;
    std::vector<const Column*> slots_;
};

}  // namespace lvrpy
