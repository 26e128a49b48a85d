// CsvReader: reads CSV text (RFC 4180: comma separated, fields with commas, quotes or line ends
// quoted, quotes doubled) record by record from a file or standard input, through libcsv.
// Fields are kept byte for byte, blanks included; a UTF-8 byte-order mark before the first
// record is dropped. Owns its file; one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct csv_parser;

namespace lvrcalc {

class CsvReader {
public:
    using Record = std::vector<std::string>;

    CsvReader();
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // Opens path, or standard input for "-". False with error() set when it cannot be opened.
    bool Open(const std::string& path);

    // The next record into record. False at the end of the input and on an error, and from then
    // on; error() tells which (empty at the end). record is unspecified after false.
    bool Next(Record& record);

    const std::string& error() const { return error_; }
    // Bytes read from the input so far, and its size when known (a regular file), 0 otherwise.
    std::uint64_t bytesRead() const { return bytesRead_; }
    std::uint64_t size() const { return size_; }

private:
    friend struct CsvReaderCallbacks;

    // Reads and parses one more block of input; false at the end or on an error.
    bool Feed();

    std::unique_ptr<csv_parser> parser_;
    int fd_ = -1;
    bool ownsFile_ = false;
    bool atEnd_ = false;
    std::uint64_t bytesRead_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t lines_ = 0;  // line ends in the input parsed so far, for error messages
    std::string path_;
    std::string error_;
    Record current_;            // the record being assembled by the parser's callbacks
    std::deque<Record> ready_;  // complete records not yet handed out
};

}  // namespace lvrcalc
