// Runs one case of LVRUTLChildCases (the cases that need a process of their own: the logger opens
// its file once per process, with the environment of its first message) in a new process, with
// the environment variables of the caller's choosing and standard output caught in a file.
// One test, one thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct ChildRun {
    int status = -1;  // the exit status; -1 when the case did not exit normally
    pid_t pid = 0;
    std::string out;  // standard output: the test program's report and the console log lines
};

using ChildEnvironment = std::vector<std::pair<std::string, std::string>>;

// The environment of this process without LOGFILE_LOCATION, TEMP, TMP and TZ (nor GoogleTest's
// sharding variables), plus environment; standard output goes to outFile, and the case runs in
// folder when it is not empty.
ChildRun RunChildCase(const std::string& gtestCase, const ChildEnvironment& environment,
                      const std::string& outFile, const std::string& folder = "");

// The lines of the log file of process pid in folder; none when there is no file.
std::vector<std::string> LogFileLines(const std::string& folder, pid_t pid);

// The lines of out that the logger wrote: those beginning with a level and " | ".
std::vector<std::string> ConsoleLines(const std::string& out);
