// CsvWriter: appends records as CSV (RFC 4180) to a text, field by field, quoting only the
// fields that need it. Does not own the text; one thread.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lvrcalc {

class CsvWriter {
public:
    CsvWriter(std::string& out, char delimiter);

    // Appends one field to the current record. A field holding the delimiter, a quote or a line
    // end is quoted, its quotes doubled; every other field is written as it stands.
    void WriteField(std::string_view field);
    // Appends fields that need no quotes, already joined by the delimiter.
    void WriteJoined(std::string_view joined, int fields);
    // Ends the current record with a line feed. A record of one empty field is written as "",
    // since readers skip blank lines.
    void EndRecord();

private:
    bool NeedsQuotes(std::string_view field) const;

    std::string& out_;
    char delimiter_;
    std::array<bool, 256> special_{};  // the bytes that make a field quoted
    int fieldCount_ = 0;               // fields written to the current record
    bool lastFieldEmpty_ = false;
};

}  // namespace lvrcalc
