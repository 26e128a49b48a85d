// ColumnBlock: one block of records of a --csv run (up to LVRUTLExprProgram::kBlockRecords),
// column by column over the host positions that its steps read or write, and only those, so
// that its memory does not grow with the columns nothing reads. A stored position (an input column
// that is typed, a computed column) holds each record's value, which the host is made to show for
// the record it is seeked to, and, when every record of the block that is not missing holds the
// same number type, that type and the values as doubles, for compiled programs, with the records
// that are missing marked: a program's result for them is not taken. A numbered position that is
// not stored (a -D variable) keeps the host's own value for every record. The block owns its
// values, drawn from the host's chain, and must go before the host. One thread.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExprProgram.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lvrcalc {

class RecordHost;

class ColumnBlock {
public:
    static constexpr std::size_t kRecords = LVRUTLExprProgram::kBlockRecords;

    // numbered: the positions that programs read, in the order of their columns (the index a
    // binder gave each); stored: the positions whose values the block holds, for up to records
    // records (at most kRecords).
    ColumnBlock(RecordHost& host, const std::vector<std::size_t>& numbered,
                const std::vector<std::size_t>& stored, std::size_t records);
    ~ColumnBlock();
    ColumnBlock(const ColumnBlock&) = delete;
    ColumnBlock& operator=(const ColumnBlock&) = delete;

    // Record record's value at a stored position.
    LVRUTLExprValue* value(std::size_t position, std::size_t record) const {
        return At(position).values[record];
    }
    // The type that every record of the block holds at position (bool, int or real), or unset.
    LVRUTL_EXPR_TYPE type(std::size_t position) const { return At(position).type; }
    // The doubles of the numbered positions, for EvalColumns; those of a position are
    // meaningful while its type is set or after ReadAsReals, and are where a program writes the
    // values of a computed column.
    const double* const* numbers() const { return numbers_.data(); }
    double* numbers(std::size_t position) { return At(position).numbers.data(); }

    // Which records hold a missing value at position (null or NaN: the walker decides what
    // becomes of them), and whether any does; meaningful where the doubles are.
    const char* missing(std::size_t position) const { return At(position).missing.data(); }
    bool anyMissing(std::size_t position) const { return At(position).anyMissing; }

    // Works out the type, doubles and missing records of a stored position from the values of
    // the first count records.
    void Seal(std::size_t position, std::size_t count);
    // Makes the doubles of position the reals that its values convert to, whatever their types,
    // for a program that reads the position only where the walker converts it to a real.
    void ReadAsReals(std::size_t position, std::size_t count);
    // Takes the doubles that a program of result type wrote to position for the first count
    // records as their values, and type as the block's, but for the records to redo, which the
    // caller evaluates again and then seals the position.
    void TakeNumbers(std::size_t position, std::size_t count, LVRUTL_EXPR_TYPE type,
                     const bool* redo);

    // Stores real into value as a value of type, as the walker holds a result of that type.
    static void SetNumber(LVRUTLExprValue* value, LVRUTL_EXPR_TYPE type, double real);

private:
    struct Column {
        std::size_t position;
        std::vector<LVRUTLExprValue*> values;  // empty for a position that is not stored
        std::vector<double> numbers;
        std::vector<char> missing;
        bool anyMissing = false;
        LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
        bool reals = false;  // the doubles are the values' reals (ReadAsReals)
    };

    const Column& At(std::size_t position) const { return columns_[slots_[position]]; }
    Column& At(std::size_t position) { return columns_[slots_[position]]; }

    RecordHost& host_;
    std::vector<Column> columns_;  // the numbered positions in order, then the other stored ones
    std::vector<std::uint32_t> slots_;  // per host position, its column's index
    std::vector<const double*> numbers_;
};

}  // namespace lvrcalc
