/*
 * Runs an expression parse and supplies the steps that its grammar functions share. Run creates a
 * parser for one call, Parse selects the level to start at, and each level reads through the
 * cursor and returns an ExprParsed with a status, a tree height and a node. Without an output slot
 * no nodes are built, yet statuses and heights are worked out as usual. Whoever receives a result
 * owns its node and joins it into a larger tree, passes it on or gives it to Discard.
 */
#include "LVRUTLCommon/expression/internal/ExprParser.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprLimits.h"
#include "LVRUTLCommon/expression/internal/ExprReport.h"
#include "LVRUTLCommon/expression/internal/ExprScanText.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"
#include "LVRUTLCommon/text/LVRUTLCStringFunctions.h"

#include <algorithm>

namespace lvrutl::internal {

ExprParser::ExprParser(LVRUTL_EXPR_HOOKS* hooks, void* ctx, bool build)
    : hooks_(hooks), ctx_(ctx), build_(build) {}

LVRUTL_PARSE_STATUS ExprParser::Run(ExprLevel level, LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                    const char** pp, LVRUTL_EXPR** out) {
    // Cleared before the cursor is checked, so a null cursor also leaves the caller with a null
    // tree.
    if (out != nullptr)
        *out = nullptr;
    if (pp == nullptr || *pp == nullptr)
        return LVRUTL_PARSE_NOMATCH;
    ExprParser parser(hooks, ctx, out != nullptr);
    const ExprParsed parsed = parser.Parse(level, pp);
    // Stored whatever the status: after an error this may be a partial tree, which the caller then
    // owns.
    if (out != nullptr)
        *out = parsed.node;
    return parsed.status;
}

ExprParsed ExprParser::Parse(ExprLevel level, const char** pp) {
    switch (level) {
        case ExprLevel::Conditional:
            return Conditional(pp);
        case ExprLevel::Exp:
            return Exp(pp);
        case ExprLevel::Unary:
            return Unary(pp);
        case ExprLevel::Primary:
            return Primary(pp);
        case ExprLevel::LValue:
            return LValue(pp);
        default:
            // The binary levels, Or to Multiply: the first operand and any '**' after it are read
            // here, then Climb takes the operators.
            return Climb(Power(Unary(pp), pp), level, pp);
    }
}

// Bounds the recursion through operands that contain others. At the limit the step is not run and
// the cursor stays put.
ExprParsed ExprParser::Nested(Step step, const char** pp) {
    if (nesting_ >= kExprMaxNesting)
        return Fail(*pp);
    ++nesting_;
    const ExprParsed parsed = (this->*step)(pp);
    --nesting_;
    return parsed;
}

ExprParsed ExprParser::JoinRight(LVRUTL_EXPR_OP op, ExprParsed left, ExprParsed right,
                                 const char* rest) {
    if (right.status == LVRUTL_PARSE_NOMATCH) {
        Discard(left);
        return Fail(rest);
    }
    if (right.status == LVRUTL_PARSE_ERROR) {
        Discard(right);
        return Partial(left);
    }
    return CheckDepth(Combine(op, left, right), rest);
}

// A tree of exactly kExprMaxTreeDepth passes. A deeper one is destroyed whole, so callers must go
// on with the result and not with the tree they passed in.
ExprParsed ExprParser::CheckDepth(ExprParsed tree, const char* rest) {
    if (tree.height <= kExprMaxTreeDepth)
        return tree;
    Discard(tree);
    return Fail(rest);
}

// The node is null in a check-only parse although the status is OK, so success must be read from
// the status.
ExprParsed ExprParser::Leaf(LVRUTL_EXPR* node) const {
    return ExprParsed{LVRUTL_PARSE_OK, 1, node};
}

ExprParsed ExprParser::StringNode(const char* text) const {
    return Leaf(build_ ? LVRUTLExpression::ExprStringCStr(text) : nullptr);
}

ExprParsed ExprParser::StringNode(NameSpan name) const {
    return Leaf(build_ ? LVRUTLExpression::ExprString(ZURUnicodeString(name.begin, name.length))
                       : nullptr);
}

ExprParsed ExprParser::Wrap(LVRUTL_EXPR_OP op, ExprParsed child) const {
    LVRUTL_EXPR* node = build_ ? LVRUTLExpression::ExprUnary(op, child.node) : nullptr;
    return ExprParsed{LVRUTL_PARSE_OK, child.height + 1, node};
}

// Leaves have height 1, so in 1 + 2 * 3 the product has height 2 and the sum 3.
ExprParsed ExprParser::Combine(LVRUTL_EXPR_OP op, ExprParsed left, ExprParsed right) const {
    LVRUTL_EXPR* node = build_ ? LVRUTLExpression::ExprBinary(op, left.node, right.node) : nullptr;
    return ExprParsed{LVRUTL_PARSE_OK, std::max(left.height, right.height) + 1, node};
}

// Arguments are siblings under the call, so only the tallest counts: f(1 + 2, 3) has height 3,
// from the sum's 2 plus 1.
ExprParsed ExprParser::Append(ExprParsed call, ExprParsed arg) const {
    if (build_)
        LVRUTLExpression::ExprFunctionAddArg(call.node, arg.node);
    return ExprParsed{call.status, std::max(call.height, arg.height + 1), call.node};
}

ExprParsed ExprParser::AppendString(ExprParsed call, const char* text) const {
    return Append(call, StringNode(text));
}

// Starts the strcat call with the name and "["; NamedReference appends the indexes, commas and
// "]".
ExprParsed ExprParser::SubscriptList(NameSpan name) const {
    const ExprParsed list =
        Leaf(build_ ? LVRUTLExpression::ExprInternalFunction(LVRUTL_OP_STRCAT) : nullptr);
    return AppendString(Append(list, StringNode(name)), "[");
}

// Also reached with a null node, after a failure or in a check-only parse.
void ExprParser::Discard(ExprParsed tree) const {
    LVRUTLExpression::ExprDestroy(hooks_, ctx_, tree.node);
}

ExprParsed ExprParser::Partial(ExprParsed tree) {
    return ExprParsed{LVRUTL_PARSE_ERROR, tree.height, tree.node};
}

// Reporting alone does not fail the parse: Climb uses it for the '^' notice and carries on.
void ExprParser::Report(const char* subject) {
    ExprReportError(subject);
}

ExprParsed ExprParser::Fail(const char* subject) {
    Report(subject);
    return ExprParsed{LVRUTL_PARSE_ERROR, 0, nullptr};
}

ExprParsed ExprParser::Fail(NameSpan subject) {
    // The span points into the source text and has no terminator of its own, hence the copy by
    // length.
    ExprReport(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR,
               ZURUnicodeString(subject.begin, subject.length));
    return ExprParsed{LVRUTL_PARSE_ERROR, 0, nullptr};
}

}  // namespace lvrutl::internal

using lvrutl::internal::ExprLevel;
using lvrutl::internal::ExprParser;

bool LVRUTLExpression::ExprValidate(LVRUTL_EXPR_HOOKS* hooks, void* ctx, const char** text,
                                    LVRUTL_EXPR** tree) {
    const LVRUTL_PARSE_STATUS status = ParseConditional(hooks, ctx, text, tree);
    if (text == nullptr || *text == nullptr)
        return false;
    *text = LVRUTLCStringFunctions::CStringTrimLeading(*text);
    // Leftover text makes the result false even after a good parse: "1 2" stops at the 2, with the
    // tree for 1 still in *tree.
    return status == LVRUTL_PARSE_OK && **text == '\0';
}

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseExpr(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                const char** pp, LVRUTL_EXPR** out) {
    return ParseConditional(hooks, ctx, pp, out);
}

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseConditional(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                       const char** pp, LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::Conditional, hooks, ctx, pp, out);
}
