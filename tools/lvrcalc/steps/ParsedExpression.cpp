#include "steps/ParsedExpression.h"

#include "steps/RecordHost.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"
#include "LVRUTLCommon/expression/LVRUTLExprAnalysis.h"
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <algorithm>

namespace lvrcalc {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Where text writes subject as a call (name, blanks, '('); npos when it does not, or when
// subject is no name.
std::size_t CallOffset(const std::string& text, const std::string& subject) {
    if (subject.empty() || !std::all_of(subject.begin(), subject.end(), IsNameCharacter)) {
        return std::string::npos;
    }
    for (std::size_t at = text.find(subject); at != std::string::npos;
         at = text.find(subject, at + 1)) {
        const std::size_t next = text.find_first_not_of(" \t", at + subject.size());
        if (next != std::string::npos && text[next] == '(') {
            return at;
        }
    }
    return std::string::npos;
}

std::string ArgumentBounds(int minArgs, int maxArgs) {
    const std::string noun = maxArgs == 1 ? " argument" : " arguments";
    if (minArgs == maxArgs) {
        return std::to_string(minArgs) + noun;
    }
    if (maxArgs < 0) {
        return "at least " + std::to_string(minArgs) + (minArgs == 1 ? " argument" : noun);
    }
    return std::to_string(minArgs) + " to " + std::to_string(maxArgs) + noun;
}

bool HasReason(const std::vector<ReportCollector::Report>& reports,
               LVRUTLMessage::LVRMESSAGE_REASON reason) {
    return std::any_of(reports.begin(), reports.end(),
                       [reason](const ReportCollector::Report& r) { return r.reason == reason; });
}

// A call named in the reports: an unknown function, marked at its name, or a built-in called
// with a wrong number of arguments, marked where parsing stopped. Empty when no report names
// such a call.
std::string CallProblem(const std::string& text,
                        const std::vector<ReportCollector::Report>& reports, std::size_t* offset) {
    for (const ReportCollector::Report& report : reports) {
        const std::size_t at = CallOffset(text, report.subject());
        if (at == std::string::npos) {
            continue;
        }
        LVRUTL_EXPR_OP op = LVRUTL_OP_EXTERNAL_CALL;
        int minArgs = 0;
        int maxArgs = 0;
        if (!LVRUTLExpression::ExprInternalFunctionNameValidate(report.subject().c_str(), &op,
                                                                &minArgs, &maxArgs)) {
            *offset = at;
            return "unknown function \"" + report.subject() + "\"";
        }
        if (HasReason(reports, LVRUTLMessage::LVRMESSAGE_REASON_ARGUMENT_COUNT)) {
            return "wrong number of arguments: " + report.subject() + " takes " +
                   ArgumentBounds(minArgs, maxArgs);
        }
    }
    return "";
}

// An unknown name that is a column's name cut at a '.', '-', blank or '[' was meant as the
// column.
std::string UnknownName(const RecordHost& host, const std::string& name) {
    const std::string problem = "unknown variable \"" + name + "\"";
    const std::string column = host.NameStartingWith(name);
    if (column.empty()) {
        return problem;
    }
    return problem + "; the column \"" + column + "\" is written [" + column + "]";
}

// "a * * b" multiplies by the indirect reference *b: a typo for a power, as a rule.
std::string ReadAs(const std::string& text) {
    for (std::size_t star = text.find('*'); star != std::string::npos;
         star = text.find('*', star + 1)) {
        const std::size_t next = text.find_first_not_of(" \t", star + 1);
        if (next != star + 1 && next != std::string::npos && text[next] == '*') {
            return "\"* *\" reads as a product with an indirect reference: in a * *b, *b is the "
                   "variable whose name is the value of b; a power is written **";
        }
    }
    return "";
}

// What went wrong, as far as the reports tell, and where to put the caret (offset holds
// where parsing stopped and may be moved to a better place).
std::string Problem(const RecordHost& host, const std::string& text, const std::string& unknownName,
                    const std::vector<ReportCollector::Report>& reports, std::size_t* offset) {
    if (std::all_of(text.begin(), text.end(), IsBlank)) {
        return "empty expression";
    }
    if (!unknownName.empty()) {
        return UnknownName(host, unknownName);
    }
    if (HasReason(reports, LVRUTLMessage::LVRMESSAGE_REASON_MALFORMED_LITERAL)) {
        return "malformed string literal";
    }
    if (HasReason(reports, LVRUTLMessage::LVRMESSAGE_REASON_TOO_DEEP)) {
        return LVRUTLMessage::ReasonText(LVRUTLMessage::LVRMESSAGE_REASON_TOO_DEEP);
    }
    if (HasReason(reports, LVRUTLMessage::LVRMESSAGE_REASON_MISSING_PARENTHESIS)) {
        return "missing )";
    }
    const std::string call = CallProblem(text, reports, offset);
    return call.empty() ? "syntax error" : call;
}

// Where the report of a '^' read as the exclusive or puts the caret: under the '^'.
std::size_t CaretOffset(const std::string& text, const ReportCollector::Report& report) {
    const std::size_t at = LVRUTLExprAnalysis::ReportOffset(text.c_str(), report);
    return at == LVRUTLExprAnalysis::kNoOffset ? 0 : at;
}

std::string ShowText(const std::string& text, std::size_t offset) {
    return "  " + text + "\n  " + CaretLine(text, offset) + "\n";
}

}  // namespace

std::string CaretLine(const std::string& text, std::size_t offset) {
    std::string line;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\t') {
            line += '\t';
        } else if (!IsUtf8Continuation(text[i])) {
            line += ' ';
        }
    }
    return line + "^";
}

void ParsedExpression::TreeDeleter::operator()(LVRUTL_EXPR* tree) const {
    LVRUTLExpression::ExprDestroy(host->hooks(), host->ctx(), tree);
}

ParsedExpression ParsedExpression::Parse(RecordHost& host, ReportCollector& reports,
                                         const std::string& text, bool allowXor) {
    ParsedExpression parsed;
    parsed.text_ = text;
    parsed.readAs_ = ReadAs(text);
    reports.Clear();
    host.TakeRejectedName();
    const char* cursor = parsed.text_.c_str();
    LVRUTL_EXPR* tree = nullptr;
    const bool ok = LVRUTLExpression::ExprValidate(host.hooks(), host.ctx(), &cursor, &tree);
    // A failed parse may still hand over the part it did parse; it is of no use here.
    std::unique_ptr<LVRUTL_EXPR, TreeDeleter> owned(tree, TreeDeleter{&host});
    parsed.reports_ = reports.reports();
    reports.Clear();
    if (ok && (allowXor || parsed.reports_.empty())) {
        parsed.tree_ = std::move(owned);
        return parsed;
    }
    if (ok) {
        parsed.errorOffset_ = CaretOffset(parsed.text_, parsed.reports_.front());
        parsed.problem_ =
            "^ is bitwise exclusive or; a power is written ** (--allow-xor accepts ^)";
        parsed.reports_.clear();
        return parsed;
    }
    parsed.unknownName_ = host.TakeRejectedName();
    parsed.errorOffset_ =
        LVRUTLExprAnalysis::ParseStopOffset(parsed.text_.c_str(), cursor, parsed.reports_);
    parsed.problem_ =
        Problem(host, parsed.text_, parsed.unknownName_, parsed.reports_, &parsed.errorOffset_);
    return parsed;
}

std::string ParsedExpression::ErrorMessage(const std::string& label) const {
    std::string message = "lvrcalc: " + label + ": " + problem_ + "\n";
    if (std::all_of(text_.begin(), text_.end(), IsBlank)) {
        return message;
    }
    message += ShowText(text_, errorOffset_);
    std::vector<std::string> shown;
    for (const ReportCollector::Report& report : reports_) {
        // A follow-up only tells where the error just reported surfaced in an enclosing part.
        if (report.reason == LVRUTLMessage::LVRMESSAGE_REASON_FOLLOW_UP) {
            continue;
        }
        const std::string line = report.subject().empty()
                                     ? "  reported: (end of text)\n"
                                     : "  reported: \"" + report.subject() + "\"\n";
        if (std::find(shown.begin(), shown.end(), line) == shown.end()) {
            shown.push_back(line);
            message += line;
        }
    }
    if (!readAs_.empty()) {
        message += "  " + readAs_ + "\n";
    }
    return message;
}

std::string ParsedExpression::WarningMessage(const std::string& label) const {
    std::string message;
    for (const ReportCollector::Report& report : reports_) {
        message += "lvrcalc: " + label +
                   ": warning: ^ is bitwise exclusive or; a power is written **\n" +
                   ShowText(text_, CaretOffset(text_, report));
    }
    return message;
}

}  // namespace lvrcalc
