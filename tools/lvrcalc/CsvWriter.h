// CsvWriter: writes records as CSV (RFC 4180) to a stdio stream, field by field, quoting only
// the fields that need it. Does not own the stream; one thread.
#pragma once

#include <cstdio>
#include <string_view>

namespace lvrcalc {

class CsvWriter {
public:
    explicit CsvWriter(std::FILE* out) : out_(out) {}

    // Appends one field to the current record. A field holding a comma, a quote or a line end
    // is quoted, its quotes doubled; every other field is written as it stands.
    void WriteField(std::string_view field);
    // Ends the current record with a line feed. A record of one empty field is written as "",
    // since readers skip blank lines.
    void EndRecord();

private:
    std::FILE* out_;
    int fieldCount_ = 0;  // fields written to the current record
    bool lastFieldEmpty_ = false;
};

}  // namespace lvrcalc
