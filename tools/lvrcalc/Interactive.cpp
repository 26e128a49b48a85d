/*
 * Feeds lines, typed or read from a stream, to RunInteractiveLine until the input ends or IsQuit
 * matches. The two loops differ in what they do with the status and with lines that print nothing.
 */
#include "Interactive.h"

#include "ExitStatus.h"
#include "ExpressionCommand.h"

#include <editline/readline.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace lvrcalc {
namespace {

// readline returns memory from malloc, so free must release it.
struct FreeLine {
    void operator()(char* line) const { std::free(line); }
};

}  // namespace

int RunInteractive(RecordHost& host, ReportCollector& reports, const ExpressionStyle& style) {
    // Line editing needs to know how many bytes make a character; numbers are not affected,
    // since only the character classes follow the user's locale.
    std::setlocale(LC_CTYPE, "");
    std::cout << "lvrcalc: type an expression, :help for the commands, quit or Ctrl-D to end.\n";
    for (;;) {
        const std::unique_ptr<char, FreeLine> line(readline("lvrcalc> "));
        if (line == nullptr) {
            break;
        }
        const std::string text = line.get();
        if (!IsBlank(text)) {
            add_history(line.get());
        }
        if (IsQuit(text)) {
            return kExitOk;
        }
        // The status is dropped: a failing line leaves the session running.
        RunInteractiveLine(host, reports, text, style, std::cout, std::cerr);
        std::cout.flush();
    }
    std::cout << "\n";
    return kExitOk;
}

}  // namespace lvrcalc

namespace lvrcalc {

int RunLines(RecordHost& host, ReportCollector& reports, const ExpressionStyle& style,
             std::istream& in) {
    int status = kExitOk;
    std::string line;
    while (std::getline(in, line) && !IsQuit(line)) {
        const int lineStatus = RunInteractiveLine(host, reports, line, style, std::cout, std::cerr);
        if (lineStatus != kExitOk || IsBlank(line)) {
            std::cout << "\n";
        }
        status = std::max(status, lineStatus);
    }
    return status;
}

}  // namespace lvrcalc
