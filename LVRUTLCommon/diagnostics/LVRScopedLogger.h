// LVRScopedLogger: traces a scope in the log. Construction writes "ENTER " + name and indents the
// calling thread's log by two blanks; destruction takes the two blanks back and writes "EXIT " +
// name (both at the level "INFO "). The caller keeps name alive for the object's lifetime. Scoped
// loggers belong to the thread that made them and end there, in reverse order of creation.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRScopedLogger {
public:
    explicit LVRScopedLogger(const char* name);
    // First takes the thread's log id and indent from parameters, a JSON object with the strings
    // "logId" and "logIndent" (as a worker thread receives them from the thread that started
    // it). Text that is not such an object changes nothing; when only "logId" is a string, only
    // the id is taken.
    LVRScopedLogger(const char* name, const ZURUnicodeString& parameters);
    ~LVRScopedLogger();

    LVRScopedLogger(const LVRScopedLogger&) = delete;
    LVRScopedLogger& operator=(const LVRScopedLogger& other) = default;

private:
    const char* name_;
};
