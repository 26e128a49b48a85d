// The Base64 family's table: per conversion the MB/s of input of this library, OpenSSL and
// memcpy, and the ratios of this library's figure to the other two.
#include "Base64Benchmarks.h"

#include "FigureTable.h"

#include <string>

namespace lvrbench {
namespace {

std::string Cell(const FigureTable& table, const std::string& name) {
    const FigureTable::Figure* figure = table.Find(name);
    return figure == nullptr ? std::string(kEmptyCell)
                             : Fixed(figure->Counter(kMegabytesPerSecond), 0);
}

}  // namespace

void PrintBase64Table(const FigureTable& table, std::ostream& out) {
    if (!table.HasRunWithPrefix("base64/")) {
        return;
    }
    out << "\nBase64, MB/s of input (16 MiB of random bytes to encode, their text to decode; "
           "streams in blocks of "
        << kBase64StreamBuffer << " bytes)\n\n"
        << "| conversion | LVRUTLCommon | OpenSSL | memcpy | LVRUTLCommon / OpenSSL | "
           "LVRUTLCommon / memcpy |\n|---|---|---|---|---|---|\n";
    for (const Base64Row& row : Base64Rows()) {
        const std::string own = "base64/" + std::string(row.id) + "/lvrutl";
        const std::string peer = "base64/" + std::string(row.peer) + "/openssl";
        const std::string ceiling = "base64/memcpy/" + std::string(row.input);
        out << "| " << row.label << " | " << Cell(table, own) << " | " << Cell(table, peer) << " | "
            << Cell(table, ceiling) << " | " << RatioCell(table, own, peer, kMegabytesPerSecond)
            << " | " << RatioCell(table, own, ceiling, kMegabytesPerSecond) << " |\n";
    }
}

}  // namespace lvrbench
