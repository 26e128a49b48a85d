// One expression typed by the user, without data: lvrcalc EXPR and each line of the interactive
// mode. The expression is parsed with the host's variables (the -D definitions) and its value,
// canonical dump or type is printed. Uses the host and collector it is given; one thread.
#pragma once

#include "fields/NumberText.h"

#include "LVRUTLCommon/expression/LVRUTLExprValue.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace lvrcalc {

class RecordHost;
class ReportCollector;

enum class ShowMode { Value, Dump, Type };

// How expressions are read and their values printed.
struct ExpressionStyle {
    bool allowXor = false;  // accept ^ (bitwise exclusive or), which is otherwise an error
    // With --ofmt: how reals are printed; otherwise in the language's own string form, as every
    // other value is. A string is printed whole, NUL bytes included.
    std::optional<ValueText> reals;
};

// The name lvrcalc prints for a value type: "unset", "null", "bool", "int", "real", "string".
const char* TypeName(LVRUTL_EXPR_TYPE type);

// Parses text and prints its value, its dump or its type, followed by a newline, to out; errors
// and warnings go to err, and out then gets nothing. For the dump any variable name is
// accepted, since no value is needed. Returns the exit status: 0, 1 when the evaluation fails,
// 2 when the text does not parse.
int RunExpression(RecordHost& host, ReportCollector& reports, const std::string& text,
                  ShowMode mode, const ExpressionStyle& style, std::ostream& out,
                  std::ostream& err);

// One line of the interactive mode or of standard input: ":dump EXPR" and ":type EXPR" show the
// dump or the type, ":vars" the variables with their values and types, ":help" the list of
// commands; another word after a colon is an unknown command (status 2); anything else is
// evaluated. A blank line does nothing. Otherwise returns the status that RunExpression gives.
int RunInteractiveLine(RecordHost& host, ReportCollector& reports, const std::string& line,
                       const ExpressionStyle& style, std::ostream& out, std::ostream& err);

// Whether line holds nothing but blanks.
bool IsBlank(const std::string& line);

// Whether line asks to end the session: "quit" or "exit", blanks around it allowed.
bool IsQuit(const std::string& line);

}  // namespace lvrcalc
