// The file stream: thin calls of the standard I/O library on a handle that every copy shares.
#include "LVRUTLCommon/binary/LVRUTLFileOutputStream.h"

#include "LVRUTLCommon/files/LVRUTLFileTools.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

// The handle that a stream and its copies hold together; closing it here closes it for all.
struct LVRUTLFileOutputStream::SharedHandle {
    SharedHandle(FILE* f, bool standardOutput) : file(f), isStandardOutput(standardOutput) {}
    ~SharedHandle() { Close(); }
    SharedHandle(const SharedHandle&) = delete;
    SharedHandle& operator=(const SharedHandle&) = delete;

    // Standard output stays open for the rest of the process (the logger writes to it too):
    // it is only flushed.
    int Close() {
        FILE* closing = file;
        file = nullptr;
        if (closing == nullptr) {
            return 0;
        }
        return isStandardOutput ? std::fflush(closing) : std::fclose(closing);
    }

    FILE* file;  // null when the open failed and once closed
    bool isStandardOutput;
};

namespace {

std::string SafeFileName(const char* fileName) {
    return LVRUTLFileTools::ConvertToSafeFileName(ZURUnicodeString(fileName)).ConvertToChar();
}

}  // namespace

LVRUTLFileOutputStream::LVRUTLFileOutputStream(const char* fileName, bool append) {
    if (fileName == nullptr) {
        handle_ = std::make_shared<SharedHandle>(stdout, true);
        return;
    }
    fileName_ = SafeFileName(fileName);
    handle_ =
        std::make_shared<SharedHandle>(std::fopen(fileName_.c_str(), append ? "a" : "w+b"), false);
}

LVRUTLFileOutputStream::LVRUTLFileOutputStream(const LVRUTLFileOutputStream& other) = default;
LVRUTLFileOutputStream& LVRUTLFileOutputStream::operator=(const LVRUTLFileOutputStream& other) =
    default;
LVRUTLFileOutputStream::~LVRUTLFileOutputStream() = default;

bool LVRUTLFileOutputStream::isOpen() {
    return handle_->file != nullptr;
}

// Every call below fails as its standard counterpart reports failure when there is no file: the
// open failed, or a copy closed the shared handle.
int LVRUTLFileOutputStream::fwrite(const void* data, unsigned int size, unsigned int count) {
    FILE* file = handle_->file;
    if (file == nullptr) {
        return 0;
    }
    return static_cast<int>(std::fwrite(data, size, count, file));
}

int LVRUTLFileOutputStream::putline(const char* line) {
    FILE* file = handle_->file;
    if (file == nullptr) {
        return EOF;
    }
    std::fputs(line, file);
    return LVRUTLFileOutputStream::endl();
}

int LVRUTLFileOutputStream::endl() {
    FILE* file = handle_->file;
    if (file == nullptr) {
        return EOF;
    }
    std::fputc('\r', file);
    return std::fputc('\n', file);
}

// fflush(nullptr) would flush every stream of the process and report success.
int LVRUTLFileOutputStream::fflush() {
    FILE* file = handle_->file;
    if (file == nullptr) {
        return EOF;
    }
    return std::fflush(file);
}

int LVRUTLFileOutputStream::fseek(int offset, int whence) {
    FILE* file = handle_->file;
    if (file == nullptr) {
        return -1;
    }
    return std::fseek(file, offset, whence);
}

int LVRUTLFileOutputStream::fclose() {
    return handle_->Close();
}

int LVRUTLFileOutputStream::getStreamPos() const {
    FILE* file = handle_->file;
    if (file == nullptr) {
        return -1;
    }
    return static_cast<int>(std::ftell(file));
}
