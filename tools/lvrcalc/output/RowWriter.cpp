/*
 * Sends a field either to CsvWriter or, as a JSON member, straight to the same string. JSON keys
 * are picked by position through field_, so a record's fields must be written in column order, no
 * more of them than there are names, and EndRecord must follow to start again at the first key.
 */
#include "output/RowWriter.h"

#include "fields/NumberText.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace lvrcalc {
namespace {

// A JSON string of text; bytes that are not UTF-8 are replaced by U+FFFD, as JSON must be.
void AppendJsonString(std::string& out, std::string_view text) {
    // The replace handler also keeps dump from throwing, which its default does on invalid UTF-8.
    out += nlohmann::json(std::string(text))
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

RowWriter::RowWriter(std::string& out, Format format, char delimiter,
                     const std::vector<std::string_view>* names)
    : out_(out), format_(format), csv_(out, delimiter), names_(names) {}

void RowWriter::Key() {
    // Two fields grow as {"a":1 and then ,"b":2 with the closing brace left to EndRecord.
    out_ += field_ == 0 ? '{' : ',';
    AppendJsonString(out_, (*names_)[field_]);
    out_ += ':';
    ++field_;
}

void RowWriter::WriteText(std::string_view text) {
    if (csv()) {
        csv_.WriteField(text);
        return;
    }
    Key();
    AppendJsonString(out_, text);
}

void RowWriter::WriteNumber(std::string_view text, double value) {
    if (csv()) {
        csv_.WriteField(text);
        return;
    }
    Key();
    out_ += std::isfinite(value) ? ShortestRealText(value, false) : std::string("null");
}

void RowWriter::WriteBool(bool value, std::string_view text) {
    if (csv()) {
        csv_.WriteField(text);
        return;
    }
    Key();
    out_ += value ? "true" : "false";
}

void RowWriter::WriteMissing() {
    if (csv()) {
        csv_.WriteField({});
        return;
    }
    Key();
    out_ += "null";
}

void RowWriter::EndRecord() {
    if (csv()) {
        csv_.EndRecord();
        return;
    }
    // Without fields Key never opened the object, so both braces are written here.
    out_ += field_ == 0 ? "{}\n" : "}\n";
    field_ = 0;
}

}  // namespace lvrcalc
