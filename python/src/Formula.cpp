#include "Formula.h"

#include "ColumnHooks.h"
#include "ReportSink.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"

#include <algorithm>

namespace lvrpy {
namespace {

using LVR = LVRUTLExpression;

bool IsLiteralName(const LVRUTL_EXPR* child) {
    return child != nullptr && child->op == LVRUTL_OP_STRING_LITERAL;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Where a reported remaining input begins in text, blanks skipped; npos when subject is no tail
// of text (it is then a function's name).
std::size_t TailOffset(const std::string& text, const std::string& subject) {
    if (subject.size() > text.size() ||
        text.compare(text.size() - subject.size(), subject.size(), subject) != 0) {
        return std::string::npos;
    }
    std::size_t offset = text.size() - subject.size();
    while (offset < text.size() && IsBlank(text[offset])) {
        ++offset;
    }
    return offset;
}

bool IsBuiltIn(const std::string& name) {
    LVRUTL_EXPR_OP op = LVRUTL_OP_EXTERNAL_CALL;
    int minArgs = 0;
    int maxArgs = 0;
    return LVR::ExprInternalFunctionNameValidate(name.c_str(), &op, &minArgs, &maxArgs);
}

// The parser reports the remaining input where it fails and the name of a function it cannot
// call; parsing stopped at the furthest of the cursor and those inputs. Every variable name is
// accepted, so a name in the reports is a function's.
SyntaxProblem DescribeProblem(const std::string& text, std::size_t cursor,
                              const std::vector<ReportSink::Report>& reports) {
    SyntaxProblem problem;
    problem.offset = cursor;
    std::string function;
    bool malformedLiteral = false;
    for (const ReportSink::Report& report : reports) {
        malformedLiteral |= report.severity == LVRUTLMessage::LVRMESSAGE_SEVERITY_MALFORMED_LITERAL;
        const std::size_t tail = TailOffset(text, report.subject);
        if (tail != std::string::npos) {
            problem.offset = std::max(problem.offset, tail);
        } else if (function.empty()) {
            function = report.subject;
        }
    }
    if (malformedLiteral) {
        problem.message = "malformed string literal";
    } else if (!function.empty()) {
        problem.message =
            IsBuiltIn(function) ? "bad call of " + function : "unknown function " + function;
        // An unknown name is marked where it is written.
        if (!IsBuiltIn(function) && text.find(function) != std::string::npos) {
            problem.offset = text.find(function);
        }
    } else if (text.find_first_not_of(" \t") == std::string::npos) {
        problem.message = "the expression is empty";
    } else if (reports.empty()) {
        problem.message = "unexpected text after the expression";
    } else if (problem.offset >= text.size()) {
        problem.message = "the expression ends too early";
    } else {
        problem.message = "syntax error";
    }
    return problem;
}

}  // namespace

std::unique_ptr<Formula> Formula::Parse(const std::string& text, SyntaxProblem* problem) {
    if (text.find('\0') != std::string::npos) {
        problem->offset = text.find('\0');
        problem->message = "the text holds a NUL character";
        return nullptr;
    }
    ReportSink sink;
    const char* cursor = text.c_str();
    LVRUTL_EXPR* tree = nullptr;
    if (LVR::ExprValidate(ColumnHooks(), nullptr, &cursor, &tree)) {
        std::unique_ptr<Formula> formula(new Formula(text, tree));
        formula->MarkVariables(tree);
        return formula;
    }
    LVR::ExprDestroy(ColumnHooks(), nullptr, tree);
    *problem =
        DescribeProblem(text, static_cast<std::size_t>(cursor - text.c_str()), sink.reports());
    return nullptr;
}

Formula::Formula(std::string text, LVRUTL_EXPR* tree) : text_(std::move(text)), tree_(tree) {}

Formula::~Formula() {
    LVR::ExprDestroy(ColumnHooks(), nullptr, tree_);
}

// Gives every literal-named variable node its slot, so that the hooks find its column without
// looking up the name, and collects the names.
void Formula::MarkVariables(LVRUTL_EXPR* node) {
    if (node == nullptr) {
        return;
    }
    if (node->op == LVRUTL_OP_VAR && node->args.size() == 1 && IsLiteralName(node->args[0])) {
        const std::string name = LVR::ExprSimpleString(node->args[0]);
        const auto found = std::find(names_.begin(), names_.end(), name);
        node->data = SlotWord(static_cast<std::size_t>(found - names_.begin()));
        if (found == names_.end()) {
            names_.push_back(name);
        }
        return;
    }
    if (node->op == LVRUTL_OP_VAR) {
        readsComputedNames_ = true;
    }
    for (LVRUTL_EXPR* child : node->args) {
        MarkVariables(child);
    }
}

std::string Formula::Dump() const {
    return LVR::ExprDump(tree_).ConvertToChar();
}

LVRUTL_EXPR_TYPE Formula::Type(const ColumnSet& columns) const {
    RecordCursor cursor(columns);
    return LVR::ExprEvalType(ColumnHooks(), &cursor, tree_, &cursor.chain);
}

}  // namespace lvrpy
