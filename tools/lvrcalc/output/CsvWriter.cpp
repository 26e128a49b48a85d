/*
 * Builds each record directly in the caller's text, using the count of fields written so far to
 * decide whether a delimiter goes first, until EndRecord resets it for the next record.
 */
#include "output/CsvWriter.h"

namespace lvrcalc {

CsvWriter::CsvWriter(std::string& out, char delimiter) : out_(out), delimiter_(delimiter) {
    for (const char c : {delimiter, '"', '\n', '\r'}) {
        special_[static_cast<unsigned char>(c)] = true;
    }
}

bool CsvWriter::NeedsQuotes(std::string_view field) const {
    for (const char c : field) {
        if (special_[static_cast<unsigned char>(c)]) {
            return true;
        }
    }
    return false;
}

void CsvWriter::WriteJoined(std::string_view joined, int fields) {
    if (fieldCount_ > 0) {
        out_ += delimiter_;
    }
    fieldCount_ += fields;
    // Only EndRecord's one-field case reads this, and a single joined field is empty just when the
    // whole joined text is.
    lastFieldEmpty_ = joined.empty();
    out_.append(joined);
}

void CsvWriter::WriteField(std::string_view field) {
    if (fieldCount_ > 0) {
        out_ += delimiter_;
    }
    ++fieldCount_;
    lastFieldEmpty_ = field.empty();
    if (!NeedsQuotes(field)) {
        out_.append(field);
        return;
    }
    out_ += '"';
    // Each turn copies up to and including a quote, then adds its double: a"b comes out as "a""b".
    for (std::size_t quote = field.find('"'); quote != std::string_view::npos;
         quote = field.find('"')) {
        out_.append(field.substr(0, quote + 1));
        out_ += '"';
        field.remove_prefix(quote + 1);
    }
    out_.append(field);
    out_ += '"';
}

void CsvWriter::EndRecord() {
    if (fieldCount_ == 1 && lastFieldEmpty_) {
        out_ += "\"\"";
    }
    out_ += '\n';
    fieldCount_ = 0;
}

}  // namespace lvrcalc
