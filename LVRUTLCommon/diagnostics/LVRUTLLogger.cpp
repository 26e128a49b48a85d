#include "LVRUTLCommon/diagnostics/LVRUTLLogger.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "LVRUTLCommon/diagnostics/internal/LoggerState.h"
#include "LVRUTLCommon/platform/ZURFileSystem.h"

using lvrutl::internal::LogFileHandle;
using lvrutl::internal::ThreadLogId;
using lvrutl::internal::ThreadLogIndent;
using lvrutl::internal::WriteConsoleLine;

namespace {

constexpr const char* kErrorLevel = "ERROR";
constexpr const char* kInfoLevel = "INFO ";
constexpr const char* kDebugLevel = "DEBUG";

// Every piece is taken as the C text that the file and the console would show, up to a NUL in
// it, so that the line end after it is always written.
std::string Line(std::initializer_list<const char*> pieces) {
    std::string line;
    for (const char* piece : pieces)
        line += piece;
    return line;
}

}  // namespace

namespace lvrutl::internal {

ZURUnicodeString& ThreadLogId() {
    thread_local ZURUnicodeString id;
    return id;
}

ZURUnicodeString& ThreadLogIndent() {
    thread_local ZURUnicodeString indent;
    return indent;
}

}  // namespace lvrutl::internal

LVRUTLLogger::LVRUTLLogger() = default;
LVRUTLLogger::~LVRUTLLogger() = default;

void LVRUTLLogger::Error(const ZURUnicodeString& message) {
    PrivateLog(message, kErrorLevel);
}

void LVRUTLLogger::Info(const ZURUnicodeString& message) {
    PrivateLog(message, kInfoLevel);
}

void LVRUTLLogger::Log(const ZURUnicodeString& message) {
    PrivateLog(message, kDebugLevel);
}

void LVRUTLLogger::setId(const ZURUnicodeString& id) {
    ThreadLogId() = id;
}

void LVRUTLLogger::setIndent(const ZURUnicodeString& indent) {
    ThreadLogIndent() = indent;
}

ZURUnicodeString LVRUTLLogger::Format(const char* format, ...) {
    if (format == nullptr)
        return ZURUnicodeString();
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return written < 0 ? ZURUnicodeString() : ZURUnicodeString(text);
}

ZURUnicodeString LVRUTLLogger::NumToString(double v) {
    ZURUnicodeString text;
    text.BuildFromNum(v, "%g");
    return text;
}

// The file line goes out with its line feed in one write, which the file's lock keeps whole
// against the lines of other threads.
void LVRUTLLogger::PrivateLog(const ZURUnicodeString& message, const char* level) {
    const unsigned int handle = LogFileHandle();
    const ZURUnicodeString stamp = getLocalDateToString();
    const char* indent = ThreadLogIndent().ConvertToChar();
    if (handle != 0) {
        const std::string fileLine = Line({ThreadLogId().ConvertToChar(), " - ", stamp, " - ",
                                           level, " | ", indent, message, "\n"});
        int status = 0;
        ZURFPuts(fileLine.c_str(), handle, &status);
        ZURFFlush(handle);
    }
    WriteConsoleLine(Line({level, " | ", indent, message}));
}
