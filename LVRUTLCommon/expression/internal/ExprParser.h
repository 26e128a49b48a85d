// ExprParser: the parser behind LVRUTLExpression's parse functions. One object
// serves one public parse call: it carries the host's hooks and context, whether nodes are
// built at all and how deep the parse is nested. Not installed; one thread per object.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExpressionParse.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR_HOOKS.h"

#include <cstddef>

namespace lvrutl::internal {

// The grammar's levels, loosest first. Or to Multiply are the binary operator levels, which share
// one table-driven function.
enum class ExprLevel {
    Conditional,
    Or,
    Xor,
    And,
    Bitor,
    BitAnd,
    Equality,
    Relational,
    Shift,
    Addition,
    Multiply,
    Exp,
    Unary,
    Primary,
    LValue,
};

// The outcome of parsing one construct. On LVRUTL_PARSE_OK node is its tree (null when nothing
// is built) and height the tree's height in node levels, a leaf being 1; the height is kept in
// both modes, so that parsing with and without building accepts the same text. On
// LVRUTL_PARSE_NOMATCH nothing was consumed and node is null. On LVRUTL_PARSE_ERROR the failure
// has been reported and node is null or a complete tree that the caller discards; nothing else
// built on the way survives.
struct ExprParsed {
    LVRUTL_PARSE_STATUS status = LVRUTL_PARSE_NOMATCH;
    int height = 0;
    LVRUTL_EXPR* node = nullptr;
};

class ExprParser {
public:
    // Parses one level at *pp the way the public parse functions promise: *out (when out is
    // non-null) is set to null first and then receives the tree; with a null out nothing is
    // built. A null pp or *pp holds nothing to parse.
    static LVRUTL_PARSE_STATUS Run(ExprLevel level, LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                   const char** pp, LVRUTL_EXPR** out);

private:
    // Every level parses at *pp, which moves past what was parsed on LVRUTL_PARSE_OK, stays on
    // LVRUTL_PARSE_NOMATCH and is only a hint on LVRUTL_PARSE_ERROR.
    using Step = ExprParsed (ExprParser::*)(const char** pp);

    ExprParser(LVRUTL_EXPR_HOOKS* hooks, void* ctx, bool build);

    ExprParsed Parse(ExprLevel level, const char** pp);

    // A parse nests by recursion. The costliest levels, parentheses, call arguments and
    // subscripts, pass through the frames of Nested, Conditional, Climb, Unary, Primary and an
    // operand of Primary, so these are kept lean: no string or other object with a destructor
    // lives in them, and work that needs more is left to helpers that return before the
    // recursion goes deeper.
    ExprParsed Conditional(const char** pp);
    ExprParsed Branches(ExprParsed condition, const char** pp);
    // The binary levels from level to Multiply parse as Climb(Power(Unary())): the operators of
    // those levels that follow the operand left, with their right operands.
    ExprParsed Climb(ExprParsed left, ExprLevel level, const char** pp);
    ExprParsed Exp(const char** pp);
    ExprParsed Unary(const char** pp);
    // The halves of Exp and Unary past their first decision: the binary levels parse their
    // operands as Power(Unary()), and Unary hands over at once to Primary or Prefixed, so that
    // neither Exp's frame nor Unary's stays on the stack below a nested operand.
    ExprParsed Power(ExprParsed left, const char** pp);
    ExprParsed Prefixed(LVRUTL_EXPR_OP op, const char** pp);
    ExprParsed Primary(const char** pp);
    ExprParsed LValue(const char** pp);

    // The operands of Primary, tried in order; NamedReference and Indirect make up LValue.
    ExprParsed NamedReference(const char** pp);
    ExprParsed Indirect(const char** pp);
    ExprParsed Call(const char** pp);
    ExprParsed Parenthesised(const char** pp);
    ExprParsed Number(const char** pp);
    ExprParsed StringLiteral(const char** pp);

    // A name as it stands in the text: length bytes from begin.
    struct NameSpan {
        const char* begin = nullptr;  // null: no name
        std::size_t length = 0;
    };

    // A call up to its '(': the node that calls the named function (null when nothing is
    // built), the argument counts allowed (-1: no limit) and the name, for the reports.
    struct CallHead {
        ExprParsed call;
        int minArgs = -1;
        int maxArgs = -1;
        NameSpan name;
    };

    // The parts of a call and of a variable reference.
    CallHead ReadCallHead(const char** pp) const;
    ExprParsed AbandonCall(const CallHead& head, ExprParsed failed) const;
    static NameSpan ReadVariableName(const char** pp);
    // tree as the variable that the pattern of name with indexes subscripts denotes, once the
    // host accepts the pattern; rest is where a failure is reported.
    ExprParsed Reference(NameSpan name, std::size_t indexes, const char* rest, ExprParsed tree);
    // parsed, with *pp put back to start unless it succeeded.
    static ExprParsed Restore(const char** pp, const char* start, ExprParsed parsed);

    // Runs step one nesting level deeper; past kExprMaxNesting it reports and fails instead.
    ExprParsed Nested(Step step, const char** pp);

    // Completes a two-operand node once its right operand was parsed: an absent operand is
    // reported at rest and both are discarded; a failed one is discarded and left is kept as
    // the partial result; otherwise the result is the node op(left, right).
    ExprParsed JoinRight(LVRUTL_EXPR_OP op, ExprParsed left, ExprParsed right, const char* rest);
    // tree, or a failure reported at rest when tree grew past kExprMaxTreeDepth.
    ExprParsed CheckDepth(ExprParsed tree, const char* rest);

    // Node builders that build nothing when this parse builds nothing; heights are kept.
    ExprParsed Leaf(LVRUTL_EXPR* node) const;
    ExprParsed StringNode(const char* text) const;
    ExprParsed StringNode(NameSpan name) const;
    ExprParsed Wrap(LVRUTL_EXPR_OP op, ExprParsed child) const;
    ExprParsed Combine(LVRUTL_EXPR_OP op, ExprParsed left, ExprParsed right) const;
    ExprParsed Append(ExprParsed call, ExprParsed arg) const;
    ExprParsed AppendString(ExprParsed call, const char* text) const;
    // strcat(name, "["), the start of a subscripted name.
    ExprParsed SubscriptList(NameSpan name) const;
    void Discard(ExprParsed tree) const;
    // A failure that leaves tree to the caller as the partial result.
    static ExprParsed Partial(ExprParsed tree);

    // The one funnel of syntax errors: a severity-1 report whose third text is subject.
    static void Report(const char* subject);
    // Reports subject and gives an empty LVRUTL_PARSE_ERROR.
    static ExprParsed Fail(const char* subject);
    static ExprParsed Fail(NameSpan subject);

    LVRUTL_EXPR_HOOKS* hooks_;
    void* ctx_;
    bool build_;
    int nesting_ = 0;
    // Operators of the binary levels waiting for their right operands.
    int waiting_ = 0;
};

}  // namespace lvrutl::internal
