// One expression typed by the user, without data: lvrcalc EXPR and each line of the interactive
// mode. The expression is parsed with the host's variables (the -D definitions) and its value,
// canonical dump or type is printed. Uses the host and collector it is given; one thread.
#pragma once

#include <iosfwd>
#include <string>

#include "LVRUTLCommon/expression/LVRUTLExprValue.h"

namespace lvrcalc {

class RecordHost;
class ReportCollector;

enum class ShowMode { Value, Dump, Type };

// The name lvrcalc prints for a value type: "unset", "null", "bool", "int", "real", "string".
const char* TypeName(LVRUTL_EXPR_TYPE type);

// Parses text and prints its value (in the language's string form), its dump or its type,
// followed by a newline, to out; errors and warnings go to err. For the dump any variable name
// is accepted, since no value is needed. Returns the exit status: 0, 1
// when the evaluation fails, 2 when the text does not parse.
// allowXor accepts ^ (bitwise exclusive or), which is otherwise an error.
int RunExpression(RecordHost& host, ReportCollector& reports, const std::string& text,
                  ShowMode mode, bool allowXor, std::ostream& out, std::ostream& err);

// One line of the interactive mode or of standard input: ":dump EXPR" and ":type EXPR" show the
// dump or the type, ":vars" the variables with their values and types, ":help" the list of
// commands; another word after a colon is an unknown command (status 2); anything else is
// evaluated. A blank line does nothing. Otherwise returns the status that RunExpression gives.
int RunInteractiveLine(RecordHost& host, ReportCollector& reports, const std::string& line,
                       bool allowXor, std::ostream& out, std::ostream& err);

// Whether line asks to end the session: "quit" or "exit", blanks around it allowed.
bool IsQuit(const std::string& line);

}  // namespace lvrcalc
