// The examples of docs/lvrcalc.md run as they stand: every ```csv NAME block is written as the
// file NAME, and every "$ lvrcalc ..." line of a ```console block is run in the scratch folder,
// its standard output compared with the lines that follow it.

#include "LvrcalcRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Example {
    std::string command;  // without the "$ "
    std::string output;
};

struct Page {
    std::vector<std::pair<std::string, std::string>> files;  // name, content
    std::vector<Example> examples;
};

Page ReadPage(const std::string& path) {
    std::ifstream in(path);
    Page page;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("```csv ", 0) == 0) {
            std::string content;
            for (std::string body; std::getline(in, body) && body != "```";) {
                content += body + "\n";
            }
            page.files.emplace_back(line.substr(7), content);
        } else if (line == "```console") {
            for (std::string body; std::getline(in, body) && body != "```";) {
                if (body.rfind("$ ", 0) == 0) {
                    page.examples.push_back({body.substr(2), ""});
                } else if (!page.examples.empty()) {
                    page.examples.back().output += body + "\n";
                }
            }
        }
    }
    return page;
}

TEST(LvrcalcDocs, ExamplesRunAsShown) {
    const Page page = ReadPage(std::string(LVRCALC_SOURCE_DIR) + "/docs/lvrcalc.md");
    ASSERT_FALSE(page.files.empty());
    ASSERT_GE(page.examples.size(), 8u);
    LvrcalcRunner runner;
    for (const auto& [name, content] : page.files) {
        runner.Write(name, content);
    }
    for (const Example& example : page.examples) {
        SCOPED_TRACE(example.command);
        // The shell runs the line as a user would type it, lvrcalc being the built program.
        const LvrcalcRun run =
            runner.RunThrough({"sh", "-c", "lvrcalc() { \"$0\" \"$@\"; }; " + example.command}, {});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, example.output);
    }
}

}  // namespace
