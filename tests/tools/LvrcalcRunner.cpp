/*
 * Runs a command as a child process inside a private temporary folder and collects its result. Run
 * and RunThrough first store the input as a file, Spawn starts the child with its three standard
 * streams bound to files, and Wait reaps it and reads the outputs back. Both output files are
 * shared by every run of a runner, so one child must be waited for before the next starts.
 */
#include "LvrcalcRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

// The runner's own files, beside the fixtures but never taken for them.
constexpr const char* kStdin = ".stdin";
constexpr const char* kStdout = ".stdout";
constexpr const char* kStderr = ".stderr";

}  // namespace

LvrcalcRunner::LvrcalcRunner() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "lvrcalc-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, which is why it needs the string's own writable
    // buffer.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch folder");
    }
    folder_ = pattern;
}

LvrcalcRunner::~LvrcalcRunner() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string LvrcalcRunner::Path(const std::string& name) const {
    return folder_ + "/" + name;
}

std::string LvrcalcRunner::Write(const std::string& name, const std::string& content) const {
    // The temporary stream is closed at the end of this statement, so the content is flushed
    // before a child can open the file.
    std::ofstream(Path(name), std::ios::binary) << content;
    return Path(name);
}

std::string LvrcalcRunner::Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool LvrcalcRunner::Exists(const std::string& name) const {
    return std::filesystem::exists(Path(name));
}

std::vector<std::string> LvrcalcRunner::Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        // Any name with a leading dot is left out, a fixture's too; the order of the rest is
        // unspecified.
        if (name.front() != '.') {
            names.push_back(name);
        }
    }
    return names;
}

LvrcalcRun LvrcalcRunner::Run(const std::vector<std::string>& args,
                              const std::string& input) const {
    Write(kStdin, input);
    return Wait(Start(args, Path(kStdin)));
}

LvrcalcRun LvrcalcRunner::RunThrough(const std::vector<std::string>& wrapper,
                                     const std::vector<std::string>& args,
                                     const std::string& input) const {
    Write(kStdin, input);
    std::vector<std::string> words = wrapper;
    // This is the built-in program, whatever UseProgram set. With wrapper {sh, -c, S, sh} and args
    // {x}, the child gets sh -c S sh, the program, then x.
    words.push_back(LVRCALC_PROGRAM);
    words.insert(words.end(), args.begin(), args.end());
    return Wait(Spawn(words, Path(kStdin)));
}

int LvrcalcRunner::Start(const std::vector<std::string>& args, const std::string& stdinPath) const {
    std::vector<std::string> words = {program_};
    words.insert(words.end(), args.begin(), args.end());
    return Spawn(words, stdinPath);
}

int LvrcalcRunner::Spawn(std::vector<std::string> words, const std::string& stdinPath) const {
    std::vector<char*> argv;
    for (std::string& word : words) {
        // These pointers refer to the buffers in words, which must stay unchanged until the spawn
        // call returns.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, Path(kStdout).c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, Path(kStderr).c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added: a relative stdinPath is opened before this change of
    // folder, so it resolves against the caller's folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
    // Every signal starts with its default action: one that this process ignores (a shell's
    // background job ignores SIGINT and SIGQUIT) would stay ignored across exec, and the signal
    // tests would wait for an lvrcalc that never stops.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t everySignal;
    sigfillset(&everySignal);
    posix_spawnattr_setsigdefault(&attributes, &everySignal);
    // Without this flag the signal set above is ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // Looks up a name without a slash in PATH, and returns the error number instead of setting
    // errno.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + words[0]);
    }
    return pid;
}

LvrcalcRun LvrcalcRunner::Wait(int pid) const {
    int wstatus = 0;
    rusage usage{};
    // A signal handled here can interrupt the wait, which is then retried. wait4 reports this
    // child's own usage.
    while (wait4(pid, &wstatus, 0, &usage) < 0 && errno == EINTR) {
    }
    // An exit with 2 gives 2; death by SIGINT gives -1.
    const int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return {status, Read(kStdout), Read(kStderr), usage.ru_maxrss};
}
