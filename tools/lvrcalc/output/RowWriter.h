// RowWriter: writes the records of lvrcalc's output, field by field, as CSV (through CsvWriter,
// with the output's delimiter) or as JSON lines (--ojsonl: one object per record, keyed by the
// column names, numbers as numbers, missing values as null, text as JSON strings). Does not own
// the text it appends to; one thread.
#pragma once

#include "output/CsvWriter.h"

#include <string>
#include <string_view>
#include <vector>

namespace lvrcalc {

class RowWriter {
public:
    enum class Format { Csv, JsonLines };

    // names: the columns, in the order their fields are written (the JSON keys).
    RowWriter(std::string& out, Format format, char delimiter,
              const std::vector<std::string_view>* names);

    // A field as text: a CSV field as it stands, a JSON string.
    void WriteText(std::string_view text);
    // A number: in CSV its text as lvrcalc writes it (--ofmt, --decimal-comma), in JSON the
    // shortest text of value, JSON's own syntax (null for an infinity or a NaN, which JSON does
    // not have).
    void WriteNumber(std::string_view text, double value);
    // A truth value: text in CSV, true or false in JSON.
    void WriteBool(bool value, std::string_view text);
    // A missing value: an empty CSV field, a JSON null.
    void WriteMissing();
    // CSV only: fields that need no quotes, already joined by the delimiter.
    void WriteJoined(std::string_view joined, int fields) { csv_.WriteJoined(joined, fields); }
    void EndRecord();

    bool csv() const { return format_ == Format::Csv; }

private:
    // Starts a JSON member: the separator and the key of the next column.
    void Key();

    std::string& out_;
    Format format_;
    CsvWriter csv_;
    const std::vector<std::string_view>* names_;
    std::size_t field_ = 0;  // JSON: the fields written of the current record
};

}  // namespace lvrcalc
