// LvrcalcRunner: runs the built lvrcalc program as a user would, in a scratch folder of its own,
// with given arguments and standard input, and hands back its exit status and both outputs.
// Each runner owns its folder and removes it at the end; one test, one thread.
#pragma once

#include <string>
#include <vector>

struct LvrcalcRun {
    int status;  // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
    long peakKilobytes;  // the most memory the process held at once (its peak resident set)
};

class LvrcalcRunner {
public:
    LvrcalcRunner();
    ~LvrcalcRunner();
    LvrcalcRunner(const LvrcalcRunner&) = delete;
    LvrcalcRunner& operator=(const LvrcalcRunner&) = delete;

    // Writes a file into the scratch folder and returns its path.
    std::string Write(const std::string& name, const std::string& content) const;
    // The path of name in the scratch folder, whether it exists or not.
    std::string Path(const std::string& name) const;
    // The content of a file of the scratch folder; empty when it is missing.
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // The names of the files in the scratch folder.
    std::vector<std::string> Files() const;

    // The program that Run and Start run: lvrcalc unless told otherwise (lvrcalc_walker).
    void UseProgram(const std::string& program) { program_ = program; }

    // Runs lvrcalc with args in the scratch folder, input on its standard input.
    LvrcalcRun Run(const std::vector<std::string>& args, const std::string& input = "") const;
    // Runs wrapper (a command such as sh -c SCRIPT sh, which receives lvrcalc and args as its
    // last arguments) in the scratch folder.
    LvrcalcRun RunThrough(const std::vector<std::string>& wrapper,
                          const std::vector<std::string>& args,
                          const std::string& input = "") const;
    // Starts lvrcalc with args, standard input read from the file or FIFO stdinPath, and returns
    // its process id without waiting; Wait waits for it and returns what Run would.
    int Start(const std::vector<std::string>& args, const std::string& stdinPath) const;
    LvrcalcRun Wait(int pid) const;

private:
    int Spawn(std::vector<std::string> words, const std::string& stdinPath) const;

    std::string folder_;
    std::string program_ = LVRCALC_PROGRAM;
};
