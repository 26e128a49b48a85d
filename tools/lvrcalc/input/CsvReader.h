// CsvReader: reads CSV text (RFC 4180: fields separated by a delimiter, fields with the
// delimiter, quotes or line ends quoted, quotes doubled; LF, CRLF or CR line ends) from a file or
// standard input, batch by batch, through a ByteSource, which inflates gzip's. Fields are kept
// byte for byte, blanks and NUL bytes included; a UTF-8 byte-order mark before the first record
// is dropped. A blank line is skipped, except in a file of one column, where it is a record of
// one empty field. The input is read record by record (Read) or, for parsing on several threads,
// cut into chunks of whole records (ReadChunk) that ParseChunk parses. Owns its file; one
// thread, but ParseChunk, which reads only what Open and SetBlankLineIsRecord set, may run on
// any thread meanwhile.
#pragma once

#include "input/ByteSource.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lvrcalc {

// Records read by CsvReader, their fields back to back in one text.
class CsvBatch {
public:
    std::size_t size() const { return recordEnds_.size(); }
    bool empty() const { return recordEnds_.empty(); }
    void Clear();

    std::size_t FieldCount(std::size_t record) const { return recordEnds_[record] - First(record); }
    std::string_view Field(std::size_t record, std::size_t field) const;
    // The line of the input where the record starts, counted from 1.
    std::uint64_t Line(std::size_t record) const { return lines_[record] + lineShift_; }
    // Moves every record's line on by shift: a chunk's records are counted from its own start.
    void ShiftLines(std::uint64_t shift) { lineShift_ = shift; }
    // Whether no field of the record was quoted, so that its fields need no quotes when written
    // with the same delimiter: Joined then gives the record's fields with one delimiter between
    // them, as the input wrote them.
    bool Plain(std::size_t record) const { return plain_[record] != 0; }
    std::string_view Joined(std::size_t record) const;

private:
    friend class CsvReader;

    std::size_t First(std::size_t record) const {
        return record == 0 ? 0 : recordEnds_[record - 1];
    }

    // The fields of a record with one delimiter after each but the last.
    std::string text_;
    std::vector<std::size_t> recordStarts_;  // where each record begins in text_
    std::vector<std::size_t> fieldEnds_;     // the end of each field in text_
    std::vector<std::size_t> recordEnds_;    // one past each record's last entry of fieldEnds_
    std::vector<std::uint64_t> lines_;
    std::vector<char> plain_;
    std::uint64_t lineShift_ = 0;
};

// Whole records of the input, cut where no quoted field is open (ChunkSplitter.h).
struct CsvChunk {
    std::vector<char> bytes;
};

// What ParseChunk found: the line ends the chunk holds and, for malformed CSV, the problem and
// its line, counted from the chunk's first line as 1.
struct ChunkParse {
    std::uint64_t lines = 0;
    const char* problem = nullptr;
    std::uint64_t problemLine = 0;
};

// The message for malformed CSV on line.
std::string MalformedCsv(std::uint64_t line, const char* problem);

class CsvReader {
public:
    CsvReader() = default;
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // Opens path, or standard input for "-". False with error() set when it cannot be opened.
    bool Open(const std::string& path, char delimiter);
    // Whether a blank line is a record of one empty field (a file of one column).
    void SetBlankLineIsRecord(bool blankLineIsRecord) { blankLineIsRecord_ = blankLineIsRecord; }

    // Replaces batch with the next records, at most maxRecords of them. False when there are
    // none: at the end of the input and on an error, which error() tells (empty at the end).
    // The batch also ends once it holds maxText bytes of field text.
    bool Read(CsvBatch& batch, std::size_t maxRecords, std::size_t maxText = std::size_t{1} << 20);

    // Replaces chunk with the next whole records, about size bytes of them (more when a record is
    // longer; fewer when a pipe has no more for now), after those that Read has read. False when
    // there are none: at the end of the input and on an error, which error() tells.
    bool ReadChunk(CsvChunk& chunk, std::size_t size);
    // Parses the records of chunk into batch (replaced), up to the first that is malformed, with
    // their lines counted from the chunk's start as line 1.
    ChunkParse ParseChunk(CsvChunk& chunk, CsvBatch& batch) const;
    // The line where the input that is not read yet starts.
    std::uint64_t line() const { return line_; }

    const std::string& error() const { return error_; }
    // Bytes read from the input so far (compressed ones for gzip's), and its size when known (a
    // regular file), 0 otherwise.
    std::uint64_t bytesRead() const;
    std::uint64_t size() const { return size_; }

private:
    enum class Step { Record, Blank, NeedMore, Error };

    // Parses the record at begin_ into batch. NeedMore leaves batch as it was.
    Step ParseRecord(CsvBatch& batch);
    Step ParseQuoted(CsvBatch& batch, std::size_t* at, std::uint64_t* line);
    // The end of the unquoted field at at: the next delimiter, quote or line end, or end_.
    std::size_t SkipUnquoted(std::size_t at) const;
    void Fail(std::uint64_t line, const char* problem);
    // Reads once into buffer_ after end_, at most room bytes; false on an error. Sets atEnd_ at
    // the end.
    bool ReadMore(std::size_t room);
    // Reads more input behind the unparsed rest; false on an error. Sets atEnd_ at the end.
    bool Fill();
    // Skips a byte-order mark at the start, once enough bytes have come to tell.
    void SettleStart();

    int fd_ = -1;
    std::unique_ptr<ByteSource> source_;
    bool ownsFile_ = false;
    char delimiter_ = ',';
    std::array<bool, 256> stops_{};  // the bytes that end an unquoted field
    bool blankLineIsRecord_ = false;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // the first byte not yet parsed
    std::size_t end_ = 0;    // the end of the bytes read
    bool atEnd_ = false;
    bool startSettled_ = false;  // whether the start was checked for a byte-order mark
    std::uint64_t line_ = 1;     // the line at begin_
    std::uint64_t size_ = 0;
    std::string path_;
    std::string error_;
    const char* problem_ = nullptr;  // what Fail was told
    std::uint64_t problemLine_ = 0;
};

}  // namespace lvrcalc
