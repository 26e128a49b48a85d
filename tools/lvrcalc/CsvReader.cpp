#include "CsvReader.h"

#include <csv.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lvrcalc {

struct CsvReaderCallbacks {
    static void EndField(void* bytes, std::size_t length, void* reader) {
        static_cast<CsvReader*>(reader)->current_.emplace_back(static_cast<const char*>(bytes),
                                                               length);
    }

    static void EndRecord(int, void* reader) {
        auto* self = static_cast<CsvReader*>(reader);
        self->ready_.push_back(std::move(self->current_));
        self->current_.clear();
        // Records have the same width as a rule: spare the next one its reallocations.
        self->current_.reserve(self->ready_.back().size());
    }

    // RFC 4180 keeps blanks as part of the field; libcsv would trim them from unquoted fields.
    static int NoBlanks(unsigned char) { return 0; }
};

namespace {

constexpr std::size_t kBlockSize = 1 << 16;

bool StartsWithByteOrderMark(const char* bytes, std::size_t length) {
    return length >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0;
}

}  // namespace

CsvReader::CsvReader() : parser_(std::make_unique<csv_parser>()) {
    // Strict: a stray quote or an unterminated quoted field is an error, not silently taken
    // as data (an unclosed quote would otherwise swallow the rest of the file).
    csv_init(parser_.get(), CSV_STRICT | CSV_STRICT_FINI);
    csv_set_space_func(parser_.get(), &CsvReaderCallbacks::NoBlanks);
}

CsvReader::~CsvReader() {
    csv_free(parser_.get());
    if (ownsFile_) {
        close(fd_);
    }
}

bool CsvReader::Open(const std::string& path) {
    path_ = path;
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
    return true;
}

bool CsvReader::Next(Record& record) {
    while (ready_.empty()) {
        if (atEnd_ || !Feed()) {
            atEnd_ = true;
            return false;
        }
    }
    record = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

bool CsvReader::Feed() {
    // read() rather than fread(): records that arrive through a pipe are handed on as soon as
    // they come, not when a whole block has filled.
    char block[kBlockSize];
    ssize_t got = 0;
    do {
        got = read(fd_, block, sizeof block);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        error_ = "cannot read " + path_ + ": " + std::strerror(errno);
        return false;
    }
    const auto length = static_cast<std::size_t>(got);
    bytesRead_ += length;
    if (length == 0) {
        atEnd_ = true;
        if (csv_fini(parser_.get(), &CsvReaderCallbacks::EndField, &CsvReaderCallbacks::EndRecord,
                     this) == 0) {
            return true;
        }
        error_ = path_ + ": malformed CSV at the end of the input: " +
                 csv_strerror(csv_error(parser_.get()));
        return false;
    }
    // Spreadsheets often start UTF-8 files with a byte-order mark; it is not part of the header.
    const std::size_t skip = bytesRead_ == length && StartsWithByteOrderMark(block, length) ? 3 : 0;
    const std::size_t parsed =
        csv_parse(parser_.get(), block + skip, length - skip, &CsvReaderCallbacks::EndField,
                  &CsvReaderCallbacks::EndRecord, this);
    lines_ += static_cast<std::uint64_t>(std::count(block + skip, block + skip + parsed, '\n'));
    if (parsed == length - skip) {
        return true;
    }
    error_ = path_ + ": malformed CSV on line " + std::to_string(lines_ + 1) + ": " +
             csv_strerror(csv_error(parser_.get()));
    return false;
}

}  // namespace lvrcalc
