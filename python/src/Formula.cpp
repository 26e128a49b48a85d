#include "Formula.h"

#include "ColumnHooks.h"
#include "ReportSink.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"

#include <algorithm>

namespace lvrpy {
namespace {

using LVR = LVRUTLExpression;
using Report = ReportSink::Report;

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

// The first report of reason; null when there is none.
const Report* FindReason(const std::vector<Report>& reports,
                         LVRUTLMessage::LVRMESSAGE_REASON reason) {
    const auto found = std::find_if(reports.begin(), reports.end(),
                                    [reason](const Report& r) { return r.reason == reason; });
    return found == reports.end() ? nullptr : &*found;
}

std::string ReasonText(LVRUTLMessage::LVRMESSAGE_REASON reason) {
    return LVRUTLMessage::ReasonText(reason);
}

// Parsing stopped at the furthest of the cursor and the remaining inputs that were reported.
std::size_t StopOffset(const std::string& text, std::size_t cursor,
                       const std::vector<Report>& reports) {
    std::size_t stop = cursor;
    for (const Report& report : reports) {
        const std::size_t tail = TailOffset(text, report.subject);
        if (tail != std::string::npos) {
            stop = std::max(stop, tail);
        }
    }
    return stop;
}

// What went wrong, from the reasons of the parser's reports, and where: a call's problem is
// marked at the function's name.
SyntaxProblem DescribeProblem(const std::string& text, std::size_t cursor,
                              const std::vector<Report>& reports) {
    using M = LVRUTLMessage;
    SyntaxProblem problem{StopOffset(text, cursor, reports), ""};
    if (text.find_first_not_of(" \t") == std::string::npos) {
        return {0, "the expression is empty"};
    }
    const bool malformedLiteral =
        FindReason(reports, M::LVRMESSAGE_REASON_MALFORMED_LITERAL) != nullptr ||
        std::any_of(reports.begin(), reports.end(), [](const Report& r) {
            return r.severity == M::LVRMESSAGE_SEVERITY_MALFORMED_LITERAL;
        });
    if (malformedLiteral) {
        problem.message = ReasonText(M::LVRMESSAGE_REASON_MALFORMED_LITERAL);
        return problem;
    }
    // "unknown function foo", "wrong number of arguments to sin"
    const struct {
        M::LVRMESSAGE_REASON reason;
        const char* before;
    } kCallProblems[] = {{M::LVRMESSAGE_REASON_UNKNOWN_FUNCTION, " "},
                         {M::LVRMESSAGE_REASON_ARGUMENT_COUNT, " to "}};
    for (const auto& call : kCallProblems) {
        const Report* report = FindReason(reports, call.reason);
        if (report == nullptr) {
            continue;
        }
        const std::size_t at = text.find(report->subject);
        if (call.reason == M::LVRMESSAGE_REASON_UNKNOWN_FUNCTION && at != std::string::npos) {
            problem.offset = at;
        }
        problem.message = ReasonText(call.reason) + call.before + report->subject;
        return problem;
    }
    for (const auto reason :
         {M::LVRMESSAGE_REASON_TOO_DEEP, M::LVRMESSAGE_REASON_MISSING_PARENTHESIS}) {
        if (FindReason(reports, reason) != nullptr) {
            problem.message = ReasonText(reason);
            return problem;
        }
    }
    if (reports.empty()) {
        problem.message = "unexpected text after the expression";
    } else if (problem.offset >= text.size()) {
        problem.message = "the expression ends too early";
    } else {
        problem.message = ReasonText(M::LVRMESSAGE_REASON_SYNTAX);
    }
    return problem;
}

// The first ^ of a text that parsed: the report names the text after it.
SyntaxProblem CaretProblem(const std::string& text, const Report& caret) {
    const std::size_t after = text.size() - std::min(text.size(), caret.subject.size());
    return {after == 0 ? 0 : after - 1,
            "^ is bitwise exclusive or; a power is written ** (allow_xor=True accepts ^)"};
}

// The codes that convert each of their operands to a real before anything else.
bool ReadsReals(LVRUTL_EXPR_OP op) {
    switch (op) {
        case LVRUTL_OP_NEGATE:
        case LVRUTL_OP_POW:
        case LVRUTL_OP_MUL:
        case LVRUTL_OP_DIV:
        case LVRUTL_OP_MOD:
        case LVRUTL_OP_ADD:
        case LVRUTL_OP_SUB:
        case LVRUTL_OP_REAL:
        case LVRUTL_OP_SQRT:
        case LVRUTL_OP_EXP:
        case LVRUTL_OP_LOG:
        case LVRUTL_OP_LOG10:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::unique_ptr<Formula> Formula::Parse(const std::string& text, bool allowXor,
                                        SyntaxProblem* problem) {
    if (text.find('\0') != std::string::npos) {
        *problem = {text.find('\0'), "the text holds a NUL character"};
        return nullptr;
    }
    ReportSink sink;
    const char* cursor = text.c_str();
    LVRUTL_EXPR* tree = nullptr;
    if (!LVR::ExprValidate(ColumnHooks(), nullptr, &cursor, &tree)) {
        LVR::ExprDestroy(ColumnHooks(), nullptr, tree);
        *problem =
            DescribeProblem(text, static_cast<std::size_t>(cursor - text.c_str()), sink.reports());
        return nullptr;
    }
    std::unique_ptr<Formula> formula(new Formula(text, tree));
    const Report* caret = FindReason(sink.reports(), LVRUTLMessage::LVRMESSAGE_REASON_CARET_IS_XOR);
    if (caret != nullptr && !allowXor) {
        *problem = CaretProblem(text, *caret);
        return nullptr;
    }
    formula->MarkVariables(tree, nullptr);
    return formula;
}

Formula::Formula(std::string text, LVRUTL_EXPR* tree) : text_(std::move(text)), tree_(tree) {}

Formula::~Formula() {
    LVR::ExprDestroy(ColumnHooks(), nullptr, tree_);
}

// Gives every literal-named variable node its slot, so that the hooks find its column without
// looking up the name, and collects the names and how they are read. reader is the code that
// takes node's value, parentheses looked through; null at the root.
void Formula::MarkVariables(LVRUTL_EXPR* node, const LVRUTL_EXPR* reader) {
    if (node == nullptr) {
        return;
    }
    if (node->op == LVRUTL_OP_VAR && node->args.size() == 1 && IsLiteralName(node->args[0])) {
        const std::string name = LVR::ExprSimpleString(node->args[0]);
        const auto found = std::find(names_.begin(), names_.end(), name);
        const auto slot = static_cast<std::size_t>(found - names_.begin());
        node->data = SlotWord(slot);
        const bool asReal = reader != nullptr && ReadsReals(reader->op);
        if (found == names_.end()) {
            names_.push_back(name);
            readsAsReal_.push_back(asReal);
        } else {
            readsAsReal_[slot] = readsAsReal_[slot] && asReal;
        }
        return;
    }
    if (node->op == LVRUTL_OP_VAR) {
        readsComputedNames_ = true;
    }
    const LVRUTL_EXPR* childReader = node->op == LVRUTL_OP_IDENTITY ? reader : node;
    for (LVRUTL_EXPR* child : node->args) {
        MarkVariables(child, childReader);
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
