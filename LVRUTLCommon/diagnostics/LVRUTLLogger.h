// LVRUTLLogger: the process's log. Every message goes to standard output and, once it could be
// opened, to one log file per process: "LVR_" + process id + ".log" in the folder named by
// LOGFILE_LOCATION, else TEMP, else TMP (read once, at the first message, with the time zone). Each
// thread has a log id, which begins its file lines, and an indent, which LVRScopedLogger grows and
// shrinks; both start empty in every thread. Any thread may log: each file line is written whole,
// and the file is opened exactly once. Nothing is reported to the caller; the texts returned are
// the caller's.
//
// The folders are shared ones like /tmp and the name is easy to guess, so the log file is opened
// so that nothing planted there can redirect it: a symbolic link at the name is never followed,
// a file already there is used (and emptied) only when it is a regular file owned by the
// process's effective user with no other name (no hard link), and a new file gets mode 0600.
// When the file cannot be had that way, the process logs to standard output only.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRUTLLogger {
public:
    // message at the level "ERROR", "INFO " and "DEBUG". The file line is the thread's log id,
    // " - ", the local time with milliseconds (2024-03-05 14:07:09,042), " - ", the level, " | ",
    // the thread's indent and message; the console line leaves out the id and the time. Both are
    // flushed at once. A log file that cannot be opened leaves standard output only.
    static void Error(const ZURUnicodeString& message);
    static void Info(const ZURUnicodeString& message);
    static void Log(const ZURUnicodeString& message);

    // Set the calling thread's log id and indent.
    static void setId(const ZURUnicodeString& id);
    static void setIndent(const ZURUnicodeString& indent);

    // The text vsnprintf makes of format and the arguments, cut to 1023 characters; empty when
    // the format is invalid.
    [[gnu::format(printf, 1, 2)]] static ZURUnicodeString Format(const char* format, ...);
    // v printed with "%g" (0.1 gives "0.1", 123456789 gives "1.23457e+08").
    static ZURUnicodeString NumToString(double v);

private:
    LVRUTLLogger();
    virtual ~LVRUTLLogger();

    static void PrivateLog(const ZURUnicodeString& message, const char* level);
    static ZURUnicodeString getLocalDateToString();
};
