// The logger's one-time set-up: the time zone read, the log file's folder and name, the file
// opened, and the announcement on standard output.
#include <cstdio>
#include <ctime>
#include <string>

#include "LVRUTLCommon/diagnostics/internal/LoggerState.h"
#include "LVRUTLCommon/platform/ZURFileSystem.h"
#include "LVRUTLCommon/platform/ZURProcessServices.h"

namespace lvrutl::internal {
namespace {

// The first of the variables that is set and not empty; empty when none is, so that the file
// goes to the current directory.
ZURUnicodeString LogFolder() {
    for (const char* variable : {"LOGFILE_LOCATION", "TEMP", "TMP"}) {
        const char* value = ZURGetEnv(variable);
        if (value != nullptr && *value != '\0')
            return ZURUnicodeString(value);
    }
    return ZURUnicodeString();
}

// The folders are shared ones like /tmp and the name is easy to guess, so the file is opened in
// a way that no link or foreign file planted there can redirect (ZURFOpenOwnFile). Failing that,
// the process logs to standard output only.
//
// The time stamps keep the time zone of the first message. Reading it at every line, as
// localtime does, would cost a quarter of a line's time (a stat of /etc/localtime), and the C
// library's own lock around it is invisible to the thread sanitizer, which then sees a race.
unsigned int OpenLogFile() {
    tzset();
    ZURUnicodeString path = LogFolder();
    const std::string fileName = "LVR_" + std::to_string(ZURGetCurrentProcessId()) + ".log";
    ZURUnicodeString name(fileName.c_str());
    ZURMakePath(&path, &name);
    unsigned int handle = 0;
    ZURFOpenOwnFile(path, &handle);
    WriteConsoleLine(std::string("INFO  | ") + ThreadLogIndent().ConvertToChar() +
                     "LVRUTLLogger saving to " + path.ConvertToChar());
    return handle;
}

}  // namespace

// A constant of trivial type: a message logged from another static destructor at exit still
// finds it.
unsigned int LogFileHandle() {
    static const unsigned int handle = OpenLogFile();
    return handle;
}

void WriteConsoleLine(std::string line) {
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace lvrutl::internal
