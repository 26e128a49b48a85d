#include "input/CsvReader.h"

#include "input/ChunkSplitter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lvrcalc {
namespace {

constexpr std::size_t kBlockSize = 1 << 20;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class Match { No, Partly, Yes };

// Whether start begins with prefix, or might once more bytes come.
Match StartMatch(std::string_view start, std::string_view prefix) {
    const std::size_t common = std::min(start.size(), prefix.size());
    if (start.substr(0, common) != prefix.substr(0, common)) {
        return Match::No;
    }
    return common == prefix.size() ? Match::Yes : Match::Partly;
}

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

void CsvBatch::Clear() {
    text_.clear();
    recordStarts_.clear();
    fieldEnds_.clear();
    recordEnds_.clear();
    lines_.clear();
    plain_.clear();
}

std::string_view CsvBatch::Field(std::size_t record, std::size_t field) const {
    const std::size_t index = First(record) + field;
    const std::size_t begin = field == 0 ? recordStarts_[record] : fieldEnds_[index - 1] + 1;
    return std::string_view(text_.data() + begin, fieldEnds_[index] - begin);
}

std::string_view CsvBatch::Joined(std::size_t record) const {
    const std::size_t begin = recordStarts_[record];
    return std::string_view(text_.data() + begin, fieldEnds_[recordEnds_[record] - 1] - begin);
}

CsvReader::~CsvReader() {
    if (ownsFile_) {
        close(fd_);
    }
}

bool CsvReader::Open(const std::string& path, char delimiter) {
    path_ = path;
    delimiter_ = delimiter;
    for (const char c : {delimiter, '"', '\n', '\r'}) {
        stops_[static_cast<unsigned char>(c)] = true;
    }
    if (path == "-") {
        fd_ = STDIN_FILENO;
    } else {
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        ownsFile_ = true;
    }
    struct stat info {};
    if (fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
        size_ = static_cast<std::uint64_t>(info.st_size);
    }
    buffer_.resize(kBlockSize);
    source_ = std::make_unique<ByteSource>(fd_, path);
    return true;
}

std::uint64_t CsvReader::bytesRead() const {
    return source_ ? source_->bytesRead() : 0;
}

bool CsvReader::Read(CsvBatch& batch, std::size_t maxRecords, std::size_t maxText) {
    batch.Clear();
    while (batch.size() < maxRecords && batch.text_.size() < maxText && error_.empty()) {
        if (begin_ == end_ && atEnd_) {
            break;
        }
        const Step step = begin_ == end_ || !startSettled_ ? Step::NeedMore : ParseRecord(batch);
        if (step == Step::NeedMore && !Fill()) {
            break;
        }
    }
    return error_.empty() && !batch.empty();
}

std::string MalformedCsv(std::uint64_t line, const char* problem) {
    return "malformed CSV on line " + std::to_string(line) + ": " + problem;
}

void CsvReader::Fail(std::uint64_t line, const char* problem) {
    error_ = path_ + ": " + MalformedCsv(line, problem);
    problem_ = problem;
    problemLine_ = line;
}

bool CsvReader::ReadChunk(CsvChunk& chunk, std::size_t size) {
    if (!error_.empty()) {
        return false;
    }
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    std::size_t whole = 0;
    while (!atEnd_) {
        if (end_ >= size) {
            whole = WholeRecordsLength(std::string_view(buffer_.data(), end_));
            if (whole > 0) {
                break;
            }
            size = end_ * 2;  // a record longer than the chunk
        }
        buffer_.resize(std::max(buffer_.size(), size));
        if (!ReadMore(size - end_)) {
            return false;
        }
        // A short read is what a pipe holds for now: its whole records are handed on at once.
        if (!atEnd_ && end_ < size) {
            whole = WholeRecordsLength(std::string_view(buffer_.data(), end_));
            if (whole > 0) {
                break;
            }
        }
    }
    if (atEnd_) {
        whole = end_;
    }
    // The chunk takes the buffer, and the buffer the chunk's old bytes for the rest: each vector
    // keeps about a chunk's size, so that growing it again clears only the few bytes it lacks.
    chunk.bytes.swap(buffer_);
    const std::size_t rest = end_ - whole;
    buffer_.resize(std::max(buffer_.size(), rest));
    if (rest > 0) {  // both vectors may be empty, and memcpy takes no null pointer
        std::memcpy(buffer_.data(), chunk.bytes.data() + whole, rest);
    }
    chunk.bytes.resize(whole);
    end_ = rest;
    return whole > 0;
}

ChunkParse CsvReader::ParseChunk(CsvChunk& chunk, CsvBatch& batch) const {
    // A reader of its own over the chunk, which it holds until the end.
    CsvReader parser;
    parser.delimiter_ = delimiter_;
    parser.stops_ = stops_;
    parser.blankLineIsRecord_ = blankLineIsRecord_;
    parser.buffer_.swap(chunk.bytes);
    parser.end_ = parser.buffer_.size();
    parser.atEnd_ = true;
    parser.startSettled_ = true;
    batch.Clear();
    while (parser.begin_ < parser.end_ && parser.ParseRecord(batch) != Step::Error) {
    }
    parser.buffer_.swap(chunk.bytes);
    ChunkParse parse;
    parse.lines = parser.line_ - 1;
    parse.problem = parser.problem_;
    parse.problemLine = parser.problemLine_;
    return parse;
}

// The bytes of unquoted fields and their delimiters are copied to the batch as they stand, a run
// at a time: from run to the next quoted field or the end of the record.
CsvReader::Step CsvReader::ParseRecord(CsvBatch& batch) {
    const char* data = buffer_.data();
    std::size_t at = begin_;
    std::uint64_t line = line_;
    const std::size_t textSize = batch.text_.size();
    const std::size_t fieldCount = batch.fieldEnds_.size();
    const auto needMore = [&] {
        batch.text_.resize(textSize);
        batch.fieldEnds_.resize(fieldCount);
        return Step::NeedMore;
    };
    const bool blank = IsLineEnd(data[at]);
    if (blank && !blankLineIsRecord_) {
        if (data[at] == '\r' && at + 1 == end_ && !atEnd_) {
            return Step::NeedMore;
        }
        begin_ = at + (data[at] == '\r' && at + 1 < end_ && data[at + 1] == '\n' ? 2 : 1);
        ++line_;
        return Step::Blank;
    }
    bool plain = true;
    std::size_t run = at;
    for (;;) {
        if (at < end_ && data[at] == '"') {
            batch.text_.append(data + run, at - run);
            plain = false;
            const Step quoted = ParseQuoted(batch, &at, &line);
            if (quoted != Step::Record) {
                return quoted == Step::NeedMore ? needMore() : Step::Error;
            }
            run = at;
        } else {
            at = SkipUnquoted(at);
            if (at < end_ && data[at] == '"') {
                Fail(line, "a quote inside a field that does not start with one");
                return Step::Error;
            }
            if (at == end_ && !atEnd_) {
                return needMore();
            }
        }
        batch.fieldEnds_.push_back(batch.text_.size() + (at - run));
        if (at < end_ && data[at] == delimiter_) {
            ++at;
            continue;
        }
        batch.text_.append(data + run, at - run);
        if (at < end_) {  // a line end
            if (data[at] == '\r' && at + 1 == end_ && !atEnd_) {
                return needMore();
            }
            at += data[at] == '\r' && at + 1 < end_ && data[at + 1] == '\n' ? 2 : 1;
            ++line;
        }
        batch.recordStarts_.push_back(textSize);
        batch.recordEnds_.push_back(batch.fieldEnds_.size());
        batch.lines_.push_back(line_);
        batch.plain_.push_back(plain ? 1 : 0);
        begin_ = at;
        line_ = line;
        return Step::Record;
    }
}

std::size_t CsvReader::SkipUnquoted(std::size_t at) const {
    const char* data = buffer_.data();
    while (at < end_ && !stops_[static_cast<unsigned char>(data[at])]) {
        ++at;
    }
    return at;
}

// A quoted field at *at: its text without the quotes, doubled quotes made single. Leaves *at
// after the closing quote.
CsvReader::Step CsvReader::ParseQuoted(CsvBatch& batch, std::size_t* at, std::uint64_t* line) {
    const char* data = buffer_.data();
    const std::uint64_t startLine = *line;
    std::size_t from = *at + 1;
    for (;;) {
        const void* found = std::memchr(data + from, '"', end_ - from);
        if (found == nullptr) {
            if (!atEnd_) {
                return Step::NeedMore;
            }
            Fail(startLine, "a quoted field is not closed");
            return Step::Error;
        }
        const auto quote = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        *line += static_cast<std::uint64_t>(std::count(data + from, data + quote, '\n'));
        batch.text_.append(data + from, quote - from);
        if (quote + 1 == end_ && !atEnd_) {
            return Step::NeedMore;
        }
        if (quote + 1 < end_ && data[quote + 1] == '"') {
            batch.text_ += '"';
            from = quote + 2;
            continue;
        }
        *at = quote + 1;
        break;
    }
    if (*at < end_ && data[*at] != delimiter_ && !IsLineEnd(data[*at])) {
        Fail(*line, "text after the closing quote of a field");
        return Step::Error;
    }
    return Step::Record;
}

bool CsvReader::Fill() {
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) {
        buffer_.resize(buffer_.size() * 2);
    }
    if (!ReadMore(buffer_.size() - end_)) {
        return false;
    }
    if (!startSettled_) {
        SettleStart();
    }
    return true;
}

bool CsvReader::ReadMore(std::size_t room) {
    // Records that arrive through a pipe are handed on as soon as they come, not when a whole
    // block has filled.
    const long got = source_->Read(buffer_.data() + end_, room);
    if (got < 0) {
        error_ = source_->error();
        return false;
    }
    const auto length = static_cast<std::size_t>(got);
    end_ += length;
    atEnd_ = length == 0;
    return true;
}

// What the text starts with is known once enough bytes have come to tell, which through a pipe
// may take several reads of a byte or two: spreadsheets often start UTF-8 files with a
// byte-order mark, which is not part of the header.
void CsvReader::SettleStart() {
    const std::string_view start(buffer_.data(), end_);
    const Match mark = StartMatch(start, kByteOrderMark);
    if (mark == Match::Yes) {
        begin_ = kByteOrderMark.size();
    }
    startSettled_ = atEnd_ || mark != Match::Partly;
}

}  // namespace lvrcalc
