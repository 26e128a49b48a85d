/*
 * Writes each field to the stream as it arrives, carrying only a field count and whether the last
 * field was empty from one call to the next.
 */
#include "CsvWriter.h"

#include <csv.h>

namespace lvrcalc {
namespace {

bool NeedsQuotes(std::string_view field) {
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

void CsvWriter::WriteField(std::string_view field) {
    if (fieldCount_ > 0) {
        std::fputc(',', out_);
    }
    ++fieldCount_;
    lastFieldEmpty_ = field.empty();
    if (NeedsQuotes(field)) {
        csv_fwrite(out_, field.data(), field.size());
        return;
    }
    std::fwrite(field.data(), 1, field.size(), out_);
}

void CsvWriter::EndRecord() {
    // A lone empty field has put out no byte yet, so its quotes can still be added here.
    if (fieldCount_ == 1 && lastFieldEmpty_) {
        std::fputs("\"\"", out_);
    }
    std::fputc('\n', out_);
    fieldCount_ = 0;
}

}  // namespace lvrcalc
