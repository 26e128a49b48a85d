/*
 * Turns an expression's text into a tree that evaluations can share, or into a message and an
 * offset for the user. Parse runs the library's parser while a capture collects its reports; on
 * failure DescribeProblem picks the message from them. On success the new Formula owns the tree,
 * MarkVariables numbers the names and writes the slots into the nodes, and only then can
 * readsAsReal_ be filled, since it is indexed by those slots.
 */
#include "Formula.h"

#include "ColumnHooks.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"
#include "LVRUTLCommon/diagnostics/LVRUTLReportCapture.h"
#include "LVRUTLCommon/expression/LVRUTLExprAnalysis.h"

#include <algorithm>

namespace lvrpy {
namespace {

using LVR = LVRUTLExpression;
using Report = LVRUTLReportCapture::Report;

bool IsLiteralName(const LVRUTL_EXPR* child) {
    return child != nullptr && child->op == LVRUTL_OP_STRING_LITERAL;
}

// The first report of reason; null when there is none.
const Report* FindReason(const std::vector<Report>& reports,
                         LVRUTLMessage::LVRMESSAGE_REASON reason) {
    // The result points into reports and is good only as long as that vector is.
    const auto found = std::find_if(reports.begin(), reports.end(),
                                    [reason](const Report& r) { return r.reason == reason; });
    return found == reports.end() ? nullptr : &*found;
}

std::string ReasonText(LVRUTLMessage::LVRMESSAGE_REASON reason) {
    return LVRUTLMessage::ReasonText(reason);
}

// What went wrong, from the reasons of the parser's reports, and where: a call's problem is
// marked at the function's name.
SyntaxProblem DescribeProblem(const std::string& text, const char* cursor,
                              const std::vector<Report>& reports) {
    using M = LVRUTLMessage;
    // The parser's stopping place is the default offset. The checks below run from the most
    // specific cause to the most general, and the first that matches decides the message.
    SyntaxProblem problem{LVRUTLExprAnalysis::ParseStopOffset(text.c_str(), cursor, reports), ""};
    if (text.find_first_not_of(" \t") == std::string::npos) {
        return {0, "the expression is empty"};
    }
    if (FindReason(reports, M::LVRMESSAGE_REASON_MALFORMED_LITERAL) != nullptr) {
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
        const std::size_t at = text.find(report->subject());
        // With the subject foo, "1 + foo(2)" is marked at offset 4. A name that is not found in
        // the text keeps the parser's offset.
        if (call.reason == M::LVRMESSAGE_REASON_UNKNOWN_FUNCTION && at != std::string::npos) {
            problem.offset = at;
        }
        problem.message = ReasonText(call.reason) + call.before + report->subject();
        return problem;
    }
    // Depth is looked for first, so it is the one named when both were reported.
    for (const auto reason :
         {M::LVRMESSAGE_REASON_TOO_DEEP, M::LVRMESSAGE_REASON_MISSING_PARENTHESIS}) {
        if (FindReason(reports, reason) != nullptr) {
            problem.message = ReasonText(reason);
            return problem;
        }
    }
    // Without a report only the stopping place is known. With one, an offset at the end of the
    // text means that something was still expected, as for "1 +" when the offset is 3.
    if (reports.empty()) {
        problem.message = "unexpected text after the expression";
    } else if (problem.offset >= text.size()) {
        problem.message = "the expression ends too early";
    } else {
        problem.message = ReasonText(M::LVRMESSAGE_REASON_SYNTAX);
    }
    return problem;
}

// The first ^ of a text that parsed.
SyntaxProblem CaretProblem(const std::string& text, const Report& caret) {
    const std::size_t at = LVRUTLExprAnalysis::ReportOffset(text.c_str(), caret);
    return {at == LVRUTLExprAnalysis::kNoOffset ? 0 : at,
            "^ is bitwise exclusive or; a power is written ** (allow_xor=True accepts ^)"};
}

}  // namespace

std::unique_ptr<Formula> Formula::Parse(const std::string& text, bool allowXor,
                                        SyntaxProblem* problem) {
    // The parser gets a C string and would take the NUL for the end, silently dropping the rest.
    if (text.find('\0') != std::string::npos) {
        *problem = {text.find('\0'), "the text holds a NUL character"};
        return nullptr;
    }
    // Stands before ExprValidate so that the parser's reports land in it.
    LVRUTLReportCapture capture;
    const char* cursor = text.c_str();
    LVRUTL_EXPR* tree = nullptr;
    if (!LVR::ExprValidate(ColumnHooks(), nullptr, &cursor, &tree)) {
        // No Formula owns the tree yet, so whatever the failed parse left in it is released here.
        LVR::ExprDestroy(ColumnHooks(), nullptr, tree);
        *problem = DescribeProblem(text, cursor, capture.reports());
        return nullptr;
    }
    // From here the Formula owns the tree, and the early return below releases it.
    std::unique_ptr<Formula> formula(new Formula(text, tree));
    const Report* caret =
        FindReason(capture.reports(), LVRUTLMessage::LVRMESSAGE_REASON_CARET_IS_XOR);
    if (caret != nullptr && !allowXor) {
        *problem = CaretProblem(text, *caret);
        return nullptr;
    }
    formula->MarkVariables(tree);
    // The tree's value is not read as a real here: the columns decide its type.
    for (const auto& read : LVRUTLExprAnalysis::VariableReads(tree, false)) {
        // The position is used unchecked, so each name that VariableReads gives must already be in
        // names_; MarkVariables has to run first.
        const auto slot = std::find(formula->names_.begin(), formula->names_.end(), read.name);
        formula->readsAsReal_[static_cast<std::size_t>(slot - formula->names_.begin())] =
            read.onlyAsReal;
    }
    return formula;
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
    // Only a name written out in the text can have a fixed slot; a computed one is known at
    // evaluation.
    if (node->op == LVRUTL_OP_VAR && node->args.size() == 1 && IsLiteralName(node->args[0])) {
        const std::string name = LVR::ExprSimpleString(node->args[0]);
        const auto found = std::find(names_.begin(), names_.end(), name);
        // For a new name, found is the end, so the slot equals the index that push_back gives it
        // next. In "a + b * a" the nodes get slots 0, 1 and 0. It is worked out before push_back,
        // which may invalidate found.
        node->data = SlotWord(static_cast<std::size_t>(found - names_.begin()));
        if (found == names_.end()) {
            names_.push_back(name);
            // Kept parallel to names_, one entry per slot; Parse sets the real answer afterwards.
            readsAsReal_.push_back(false);
        }
        return;
    }
    // A computed name gets no slot here, and its arguments are still walked because they may
    // contain variables themselves.
    if (node->op == LVRUTL_OP_VAR) {
        readsComputedNames_ = true;
    }
    for (LVRUTL_EXPR* child : node->args) {
        MarkVariables(child);
    }
}

std::string Formula::Dump() const {
    // The characters are copied into the result before the temporary string is destroyed.
    return LVR::ExprDump(tree_).ConvertToChar();
}

// The type hook finds literal names by slot, so columns must have been bound with BindSlots to
// this formula's names; a slot without a column answers UNSET. The local cursor cleans up its
// chain on return.
LVRUTL_EXPR_TYPE Formula::Type(const ColumnSet& columns) const {
    RecordCursor cursor(columns);
    return LVR::ExprEvalType(ColumnHooks(), &cursor, tree_, &cursor.chain);
}

}  // namespace lvrpy
