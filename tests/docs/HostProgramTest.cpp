// The host program of docs/host-program.md: it runs, succeeds and prints what the page says.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kPagePath = LVRUTL_SOURCE_DIR "/docs/host-program.md";

// The first block fenced as text after "It prints:" on the page.
std::string PrintedOnThePage() {
    std::ifstream page(kPagePath);
    std::string line;
    while (std::getline(page, line) && line != "It prints:") {
    }
    while (std::getline(page, line) && line != "```text") {
    }
    std::string block;
    while (std::getline(page, line) && line != "```")
        block += line + "\n";
    return block;
}

TEST(HostProgram, PrintsWhatThePageShows) {
    const std::string expected = PrintedOnThePage();
    ASSERT_FALSE(expected.empty()) << "no output block in " << kPagePath;
    std::FILE* program = popen(LVRUTL_HOST_PROGRAM, "r");
    ASSERT_NE(program, nullptr);
    std::string printed;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, program)) > 0;)
        printed.append(buffer, n);
    EXPECT_EQ(pclose(program), 0);
    EXPECT_EQ(printed, expected);
}

}  // namespace
