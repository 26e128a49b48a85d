/*
 * Runs one expression, given whole or found in a typed line. RunInteractiveLine recognizes the
 * commands, turns :dump and :type into a ShowMode and hands the rest of the line to RunExpression.
 * RunExpression parses the text, stops with kExitUsage if that fails, and prints the dump, the
 * type or, through PrintValue, the value. Results go to out and messages to err, so a caller can
 * keep them apart. Between lines nothing is remembered here; the variables live in the host.
 */
#include "ExpressionCommand.h"

#include "ExitStatus.h"
#include "steps/ParsedExpression.h"
#include "steps/RecordHost.h"
#include "steps/ReportCollector.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <cstring>
#include <ostream>

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

constexpr const char* kLabel = "expression";

// Has to be kept in step with kPrefixes and RunInteractiveLine. quit and exit are not handled
// there: the loops that read the lines test for them with IsQuit.
constexpr const char* kInteractiveHelp =
    "Each line is an expression; its value is printed.\n"
    "  :dump EXPR   print the canonical form of EXPR\n"
    "  :type EXPR   print the type of EXPR without evaluating it\n"
    "  :vars        list the variables with their values and types\n"
    "  :help        this list\n"
    "End with quit, exit or Ctrl-D.\n";

struct Prefix {
    const char* text;
    ShowMode mode;
};

constexpr Prefix kPrefixes[] = {{":dump", ShowMode::Dump}, {":type", ShowMode::Type}};

// The word must end where the line does or at a blank, so ":dump a" matches ":dump" but ":dumpx"
// does not and is reported as unknown.
bool StartsWithWord(const std::string& line, const char* word) {
    const std::string prefix = word;
    if (line.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    return line.size() == prefix.size() || line[prefix.size()] == ' ' ||
           line[prefix.size()] == '\t';
}

// The language's string form of value, whole.
std::string LanguageText(LVRUTLExprValue* value) {
    // Built from pointer and length, since a pointer alone would end the text at its first NUL
    // byte.
    const ZURUnicodeString text = LVR::ExprValueString(value);
    return std::string(text.CastToCharPtr(), static_cast<std::size_t>(text.GetLengthInByte()));
}

std::string PrintedText(LVRUTLExprValue* value, const ExpressionStyle& style) {
    if (style.reals && LVR::ExprValueType(value) == LVRUTL_TYPE_REAL) {
        return style.reals->Real(LVR::ExprValueReal(value));
    }
    return LanguageText(value);
}

void PrintVariables(RecordHost& host, const ExpressionStyle& style, std::ostream& out) {
    if (host.size() == 0) {
        out << "no variables (define them with -D NAME=VALUE)\n";
    }
    for (std::size_t i = 0; i < host.size(); ++i) {
        // Read in place and not deleted, unlike the result in PrintValue.
        LVRUTLExprValue* value = host.value(i);
        out << host.name(i) << " = " << PrintedText(value, style) << " ("
            << TypeName(LVR::ExprValueType(value)) << ")\n";
    }
}

int PrintValue(RecordHost& host, ReportCollector& reports, const ParsedExpression& parsed,
               const ExpressionStyle& style, std::ostream& out, std::ostream& err) {
    // Drops the reports of the parse and of earlier lines, so that FailureReason speaks of this
    // evaluation.
    reports.Clear();
    LVRUTLExprValue* value =
        LVR::ExprEvalValue(host.hooks(), host.ctx(), parsed.tree(), host.chain());
    if (value == nullptr) {
        err << "lvrcalc: " << kLabel << ": " << reports.FailureReason();
        if (!parsed.readAs().empty()) {
            err << "\n  " << parsed.readAs();
        }
        err << "\n";
        return kExitRecordsFailed;
    }
    out << PrintedText(value, style) << "\n";
    // The result is deleted on the chain it was evaluated with.
    LVR::ExprValueDelete(value, host.chain());
    return kExitOk;
}

}  // namespace

const char* TypeName(LVRUTL_EXPR_TYPE type) {
    // The order must follow the values of LVRUTL_EXPR_TYPE, which serve as the index. A value
    // outside the table, a negative one included, gives "unknown".
    static constexpr const char* kNames[] = {"unset", "null", "bool", "int", "real", "string"};
    const auto index = static_cast<std::size_t>(type);
    return index < std::size(kNames) ? kNames[index] : "unknown";
}

int RunExpression(RecordHost& host, ReportCollector& reports, const std::string& text,
                  ShowMode mode, const ExpressionStyle& style, std::ostream& out,
                  std::ostream& err) {
    // The canonical form needs no values, so any name will do there.
    RecordHost anyNames(RecordHost::Names::Any);
    // The value and the type are worked out with the host's hooks, so they need its variables; a
    // dump only reads the tree and leaves the host out of it.
    RecordHost& parser = mode == ShowMode::Dump ? anyNames : host;
    const ParsedExpression parsed = ParsedExpression::Parse(parser, reports, text, style.allowXor);
    if (!parsed.ok()) {
        err << parsed.ErrorMessage(kLabel);
        return kExitUsage;
    }
    err << parsed.WarningMessage(kLabel);
    switch (mode) {
        case ShowMode::Dump:
            out << LVR::ExprDump(parsed.tree()).ConvertToChar() << "\n";
            return kExitOk;
        case ShowMode::Type:
            out << TypeName(
                       LVR::ExprEvalType(host.hooks(), host.ctx(), parsed.tree(), host.chain()))
                << "\n";
            return kExitOk;
        case ShowMode::Value:
            break;
    }
    return PrintValue(host, reports, parsed, style, out, err);
}

int RunInteractiveLine(RecordHost& host, ReportCollector& reports, const std::string& line,
                       const ExpressionStyle& style, std::ostream& out, std::ostream& err) {
    // Comes first: the test of line.front() below needs a line that is not empty.
    if (IsBlank(line)) {
        return kExitOk;
    }
    if (StartsWithWord(line, ":help")) {
        out << kInteractiveHelp;
        return kExitOk;
    }
    if (StartsWithWord(line, ":vars")) {
        PrintVariables(host, style, out);
        return kExitOk;
    }
    for (const Prefix& prefix : kPrefixes) {
        if (StartsWithWord(line, prefix.text)) {
            // For ":dump  a+b" the search starts at 5, finds the a at 7 and leaves "a+b". A
            // command with nothing after it passes an empty text on to the parser.
            const std::size_t start = line.find_first_not_of(" \t", std::strlen(prefix.text));
            const std::string text = start == std::string::npos ? "" : line.substr(start);
            return RunExpression(host, reports, text, prefix.mode, style, out, err);
        }
    }
    // The known commands have returned by now, so a colon in front can only start an unknown one.
    if (line.front() == ':') {
        err << "lvrcalc: unknown command " << line.substr(0, line.find_first_of(" \t"))
            << " (:help lists the commands)\n";
        return kExitUsage;
    }
    return RunExpression(host, reports, line, ShowMode::Value, style, out, err);
}

bool IsBlank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

bool IsQuit(const std::string& line) {
    const std::size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return false;
    }
    // For "  quit " begin is 2 and the last letter is at 5, so the length is 5 + 1 - 2 = 4.
    const std::string word = line.substr(begin, line.find_last_not_of(" \t") + 1 - begin);
    return word == "quit" || word == "exit";
}

}  // namespace lvrcalc
