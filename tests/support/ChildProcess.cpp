/*
 * Runs one test case in a new process and collects what it leaves behind. RunChildCase puts the
 * child's environment together, spawns the test program with its output sent to a file, waits for
 * its end and reads that file. The pid it returns lets LogFileLines find the child's log, and the
 * output goes through ConsoleLines to pick out the log lines.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace {

// The logger's variables, and GoogleTest's sharding: run in a shard, the caller would pass it on,
// and the child would run its one case only if it fell in the same shard.
bool IsReplaced(const std::string& entry, const ChildEnvironment& environment) {
    for (const char* name : {"LOGFILE_LOCATION", "TEMP", "TMP", "TZ", "GTEST_TOTAL_SHARDS",
                             "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"}) {
        // A prefix test that includes the equals sign, so TMP does not also drop TMPDIR.
        if (entry.rfind(std::string(name) + "=", 0) == 0)
            return true;
    }
    // Names the caller sets are dropped as well; otherwise the child would get two entries for one
    // name.
    for (const auto& variable : environment) {
        if (entry.rfind(variable.first + "=", 0) == 0)
            return true;
    }
    return false;
}

std::vector<std::string> Lines(std::istream& in) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

ChildRun RunChildCase(const std::string& gtestCase, const ChildEnvironment& environment,
                      const std::string& outFile, const std::string& folder) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!IsReplaced(*entry, environment))
            entries.emplace_back(*entry);
    }
    for (const auto& variable : environment)
        entries.push_back(variable.first + "=" + variable.second);
    // These pointers lead into the strings of entries, which must not change until the spawn is
    // done.
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::string program = LVRUTL_CHILD_CASES;
    std::string filter = "--gtest_filter=" + gtestCase;
    char* argv[] = {program.data(), filter.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Added before the change of folder and carried out in that order, so a relative outFile is
    // resolved in the caller's folder. Output of an earlier run is cut off.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    ChildRun run;
    const int spawned = posix_spawn(&run.pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int wstatus = 0;
    // A signal can interrupt the wait before the child has ended, so it is tried again.
    while (waitpid(run.pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    // Read only after the child has ended, when its output is complete.
    std::ifstream out(outFile, std::ios::binary);
    run.out.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
    return run;
}

std::vector<std::string> LogFileLines(const std::string& folder, pid_t pid) {
    std::ifstream in(folder + "/LVR_" + std::to_string(pid) + ".log", std::ios::binary);
    return Lines(in);
}

std::vector<std::string> ConsoleLines(const std::string& out) {
    std::istringstream in(out);
    std::vector<std::string> lines;
    for (const std::string& line : Lines(in)) {
        for (const char* level : {"ERROR | ", "INFO  | ", "DEBUG | "}) {
            if (line.rfind(level, 0) == 0)
                lines.push_back(line);
        }
    }
    return lines;
}
