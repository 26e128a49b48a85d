/*
 * Brackets a scope with two log lines at matching indents: Enter() logs before it widens the
 * indent, and the destructor narrows it before it logs. The id and indent are per-thread state
 * that LVRUTLLogger reads for each message. When parameters are given, they are applied first, so
 * the ENTER line already carries them.
 */
#include "LVRUTLCommon/diagnostics/LVRScopedLogger.h"

#include <exception>

#include "LVRUTLCommon/diagnostics/LVRUTLLogger.h"
#include "LVRUTLCommon/diagnostics/internal/LoggerState.h"
#include "LVRUTLCommon/platform/JSONJIStream.h"

using lvrutl::internal::ThreadLogId;
using lvrutl::internal::ThreadLogIndent;

namespace {

constexpr int kIndentStep = 2;

// The readers throw for a missing key or a value that is not a string; what was taken before
// stays.
void TakeIdAndIndent(const ZURUnicodeString& parameters) {
    try {
        JSON::JIStream in;
        if (!in.Parse(parameters, true))
            return;
        ThreadLogId() = in.ReadString("logId");
        ThreadLogIndent() = in.ReadString("logIndent");
    } catch (const std::exception&) {
    }
}

void Enter(const char* name) {
    LVRUTLLogger::Info(ZURUnicodeString("ENTER ") + name);
    ThreadLogIndent() += ZURUnicodeString(' ', kIndentStep);
}

}  // namespace

LVRScopedLogger::LVRScopedLogger(const char* name) : name_(name) {
    Enter(name_);
}

LVRScopedLogger::LVRScopedLogger(const char* name, const ZURUnicodeString& parameters)
    : name_(name) {
    TakeIdAndIndent(parameters);
    Enter(name_);
}

LVRScopedLogger::~LVRScopedLogger() {
    ZURUnicodeString& indent = ThreadLogIndent();
    // An indent of 4 characters keeps 2; one that setIndent() cut to 1 gives -1 and becomes empty.
    const int kept = indent.GetLengthInChar() - kIndentStep;
    indent = kept > 0 ? indent.SubString(0, kept) : ZURUnicodeString();
    LVRUTLLogger::Info(ZURUnicodeString("EXIT ") + name_);
}
