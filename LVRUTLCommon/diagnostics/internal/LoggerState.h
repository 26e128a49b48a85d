// What the logger's files share: the calling thread's log id and indent (each thread has its
// own pair, empty until set and destroyed when the thread ends), the process's log file, opened
// at the first call under a thread-safe once, and the console. Not installed.
#pragma once

#include <string>

#include "LVRUTLCommon/platform/ZURUnicodeString.h"

namespace lvrutl::internal {

ZURUnicodeString& ThreadLogId();
ZURUnicodeString& ThreadLogIndent();

// The handle of the process's log file, 0 when it could not be opened. The first call looks for
// the file's folder, opens the file and announces it on standard output; every other call,
// also one made at the same moment on another thread, waits for that and gives its handle.
unsigned int LogFileHandle();

// Writes line and a line end to standard output in one call, which the C library makes whole
// against the writes of other threads, and flushes.
void WriteConsoleLine(std::string line);

}  // namespace lvrutl::internal
