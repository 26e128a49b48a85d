// ColumnBlock: one block of records of a --csv run (up to LVRUTLExprProgram::kBlockRecords),
// column by column over the host's positions. A stored position (an input column that is typed,
// a computed column) holds each record's value, which the host is made to show for the record it
// is seeked to, and, when every record of the block holds the same number type, that type and
// the values as doubles, for compiled programs. Any other position (a -D variable, a column
// nothing reads) keeps the host's own value for every record. The block owns its values, drawn
// from the host's chain, and must go before the host. One thread.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExprProgram.h"

#include <cstddef>
#include <vector>

namespace lvrcalc {

class RecordHost;

// The types a compiled program reads a column as: bool, int and real.
bool IsNumberType(LVRUTL_EXPR_TYPE type);

class ColumnBlock {
public:
    static constexpr std::size_t kRecords = LVRUTLExprProgram::kBlockRecords;

    ColumnBlock(RecordHost& host, const std::vector<std::size_t>& stored);
    ~ColumnBlock();
    ColumnBlock(const ColumnBlock&) = delete;
    ColumnBlock& operator=(const ColumnBlock&) = delete;

    // Record record's value at a stored position.
    LVRUTLExprValue* value(std::size_t position, std::size_t record) const {
        return columns_[position].values[record];
    }
    // The type that every record of the block holds at position (bool, int or real), or unset.
    LVRUTL_EXPR_TYPE type(std::size_t position) const { return columns_[position].type; }
    // The doubles of every position, for EvalColumns; those of a position are meaningful while
    // its type is set or after ReadAsReals, and are where a program writes the values of a
    // computed column.
    const double* const* numbers() const { return numbers_.data(); }
    double* numbers(std::size_t position) { return columns_[position].numbers.data(); }

    // Works out the type and doubles of a stored position from the values of the first count
    // records.
    void Seal(std::size_t position, std::size_t count);
    // Makes the doubles of position the reals that its values convert to, whatever their types,
    // for a program that reads the position only where the walker converts it to a real.
    void ReadAsReals(std::size_t position, std::size_t count);
    // Takes the doubles that a program of result type wrote to position for the first count
    // records as their values, but for those to redo, which the caller evaluates again.
    void TakeNumbers(std::size_t position, std::size_t count, LVRUTL_EXPR_TYPE type,
                     const bool* redo);

    // Stores real into value as a value of type, as the walker holds a result of that type.
    static void SetNumber(LVRUTLExprValue* value, LVRUTL_EXPR_TYPE type, double real);

private:
    struct Column {
        std::vector<LVRUTLExprValue*> values;  // empty for a position that is not stored
        std::vector<double> numbers;
        LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
        bool reals = false;  // the doubles are the values' reals (ReadAsReals)
    };

    RecordHost& host_;
    std::vector<Column> columns_;  // per host position
    std::vector<const double*> numbers_;
};

}  // namespace lvrcalc
