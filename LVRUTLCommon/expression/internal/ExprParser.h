// ExprParser: the parser behind LVRUTLExpression's parse functions. One object
// serves one public parse call: it carries the host's hooks and context, whether nodes are
// built at all, and how deep the parse is nested. Not installed; one thread per object.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExpressionParse.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR_HOOKS.h"

#include <cstddef>

class ZURUnicodeString;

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

    ExprParsed Conditional(const char** pp);
    ExprParsed Branches(ExprParsed condition, const char** pp);
    ExprParsed Binary(ExprLevel level, const char** pp);
    ExprParsed Exp(const char** pp);
    ExprParsed Unary(const char** pp);
    ExprParsed Primary(const char** pp);
    ExprParsed LValue(const char** pp);

    // The operands of Primary, tried in order.
    ExprParsed Call(const char** pp);
    ExprParsed Parenthesised(const char** pp);
    ExprParsed Number(const char** pp);
    ExprParsed StringLiteral(const char** pp);

    // The parts of a call and of a variable reference.
    ExprParsed Arguments(const char** pp, const char* name, ExprParsed call, std::size_t* count);
    ExprParsed Subscripts(const char** pp, ExprParsed name, ZURUnicodeString* pattern);
    ExprParsed Indirect(const char** pp);
    ExprParsed Reference(const ZURUnicodeString& pattern, const char* rest, ExprParsed name);

    // A left operand of the binary levels whose operator waits for its right operand.
    struct Waiting {
        ExprParsed left;
        LVRUTL_EXPR_OP op = LVRUTL_OP_EXTERNAL_CALL;
        std::size_t level = 0;  // index of the operator's binary level, loosest 0
    };
    // The failure of the binary levels once count operators were waiting: the loosest waiting
    // left operand is the partial result, the others are discarded.
    ExprParsed Abandon(const Waiting* waiting, std::size_t count) const;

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
    ExprParsed Wrap(LVRUTL_EXPR_OP op, ExprParsed child) const;
    ExprParsed Combine(LVRUTL_EXPR_OP op, ExprParsed left, ExprParsed right) const;
    ExprParsed Append(ExprParsed call, ExprParsed arg) const;
    void Discard(ExprParsed tree) const;
    // A failure that leaves tree to the caller as the partial result.
    static ExprParsed Partial(ExprParsed tree);

    // The one funnel of syntax errors: a severity-1 report whose third text is subject.
    static void Report(const char* subject);
    // Reports subject and gives an empty LVRUTL_PARSE_ERROR.
    static ExprParsed Fail(const char* subject);

    LVRUTL_EXPR_HOOKS* hooks_;
    void* ctx_;
    bool build_;
    int nesting_ = 0;
};

}  // namespace lvrutl::internal
