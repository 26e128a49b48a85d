/*
 * Reduces the input and each output to a label and a file identity, then compares the identities
 * and words the first clash found. The input goes through IdentifyFile, which knows only existing
 * files, while named outputs go through IdentifyTarget, which can also match two names yet to be
 * created. A role without an identity, such as a terminal, matches nothing.
 */
#include "output/DistinctFiles.h"

#include "output/FileIdentity.h"

#include <unistd.h>

#include <optional>
#include <vector>

namespace lvrcalc {
namespace {

struct Role {
    std::string label;  // how the user named it
    std::optional<FileIdentity> file;
};

Role InputRole(const std::string& path) {
    if (path == "-") {
        return {"standard input", IdentifyDescriptor(STDIN_FILENO)};
    }
    return {path, IdentifyFile(path)};
}

Role OutputRole(const char* option, const std::string& path) {
    const std::string label = path.empty() ? "standard output" : std::string(option) + " " + path;
    if (path.empty() || path == "-") {
        return {label, IdentifyDescriptor(STDOUT_FILENO)};
    }
    return {label, IdentifyTarget(path)};
}

}  // namespace

std::string SharedFileProblem(const std::string& input, const std::string& output,
                              const std::string& errors) {
    const Role read = InputRole(input);
    std::vector<Role> written = {OutputRole("-o", output)};
    if (!errors.empty()) {
        written.push_back(OutputRole("--errors", errors));
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (SameFile(written[i].file, read.file)) {
            return written[i].label + " is the input file (" + read.label +
                   "): writing it would destroy what is being read; write to another file";
        }
        // With j below i each pair of outputs is compared once: --errors (1) against -o (0), and
        // -o against none.
        for (std::size_t j = 0; j < i; ++j) {
            if (SameFile(written[i].file, written[j].file)) {
                return written[j].label + " and " + written[i].label +
                       " are the same file: give each output a file of its own";
            }
        }
    }
    return "";
}

}  // namespace lvrcalc
