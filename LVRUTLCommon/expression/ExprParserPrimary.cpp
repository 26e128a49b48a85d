#include "LVRUTLCommon/expression/internal/ExprParser.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprFunctionTable.h"
#include "LVRUTLCommon/expression/internal/ExprReport.h"
#include "LVRUTLCommon/expression/internal/ExprScanText.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace lvrutl::internal {
namespace {

using Scanner = LVRUTLExpressionParse;

bool Follows(const char* p, const char* token) {
    return ExprMatchToken(ExprSkipBlanks(p), token) != nullptr;
}

// What the text must begin with, after blanks, for each operand form to be there at all.
bool StartsName(char c) {
    return ExprIsIdentStart(c) || c == '[';
}

bool StartsIndirect(char c) {
    return c == '*';
}

bool StartsParenthesised(char c) {
    return c == '(';
}

bool StartsNumber(char c) {
    return ExprIsDigit(c) || c == '.';
}

bool StartsString(char c) {
    return c == '"' || c == '\'';
}

// A function name resolved to the node that calls it and the argument counts it allows.
struct Callee {
    bool found = false;
    LVRUTL_EXPR_OP op = LVRUTL_OP_EXTERNAL_CALL;
    // Start at no limit, so that a hook accepting a name without storing bounds leaves defined
    // values behind.
    int minArgs = -1;
    int maxArgs = -1;
};

// Host functions first, then the product functions, then the built-ins, so that a host may
// replace any built-in by accepting its name.
Callee Resolve(LVRUTL_EXPR_HOOKS* hooks, void* ctx, const char* name) {
    Callee callee;
    if (hooks != nullptr && hooks->ExternalFunctionNameValidate != nullptr &&
        hooks->ExternalFunctionNameValidate(ctx, name, &callee.minArgs, &callee.maxArgs)) {
        callee.found = true;
        return callee;
    }
    if (LVRUTLExpression::ProductFunctionNameValidate != nullptr &&
        LVRUTLExpression::ProductFunctionNameValidate(ctx, hooks, name, &callee.minArgs,
                                                      &callee.maxArgs)) {
        callee.found = true;
        callee.op = LVRUTL_OP_PRODUCT_CALL;
        return callee;
    }
    const ExprFunctionRow* row = ExprFindFunctionByName(name);
    if (row == nullptr)
        return callee;
    return Callee{true, row->op, row->minArgs, row->maxArgs};
}

LVRUTL_EXPR* NewCallNode(const Callee& callee, ZURUnicodeString* name) {
    if (callee.op != LVRUTL_OP_EXTERNAL_CALL && callee.op != LVRUTL_OP_PRODUCT_CALL)
        return LVRUTLExpression::ExprInternalFunction(callee.op);
    LVRUTL_EXPR* node = LVRUTLExpression::ExprExternalFunction(name);
    node->op = callee.op;
    return node;
}

bool WithinBounds(std::size_t count, int minArgs, int maxArgs) {
    return (minArgs < 0 || count >= static_cast<std::size_t>(minArgs)) &&
           (maxArgs < 0 || count <= static_cast<std::size_t>(maxArgs));
}

// A whole number in the 32-bit range, written without a point or an exponent, is an integer;
// 3.0, 3e0 and 1e10 stay reals.
bool IsIntegerLiteral(double value, const char* first, const char* last) {
    if (std::isnan(value) || std::fmod(value, 1.0) != 0.0)
        return false;
    if (value < -2147483648.0 || value > 2147483647.0)
        return false;
    for (const char* c = first; c != last; ++c) {
        if (*c == '.' || *c == 'e' || *c == 'E')
            return false;
    }
    return true;
}

// A literal of at most this many decimal digits is below 2^31 and converts exactly.
constexpr std::ptrdiff_t kShortIntegerDigits = 9;

// A run of digits as an integer, and where it ends.
struct ShortInteger {
    int value = 0;
    const char* end = nullptr;  // null: not a short integer
};

// Most literals are a few decimal digits, which are read here: strtod would take the same digits
// and give the same integer, more slowly. Longer runs, and digits that go on as a real or a
// hexadecimal number (a point, an exponent or an x after them), are left to strtod.
ShortInteger ReadShortInteger(const char* first) {
    ShortInteger number;
    const char* p = first;
    for (; ExprIsDigit(*p); ++p) {
        if (p - first == kShortIntegerDigits)
            return ShortInteger{};
        number.value = number.value * 10 + (*p - '0');
    }
    if (p == first || *p == '.' || *p == 'e' || *p == 'E' || *p == 'x' || *p == 'X')
        return ShortInteger{};
    number.end = p;
    return number;
}

}  // namespace

// primary := lvalue | call | '(' conditional ')' | number | string
// A failure discards whatever the operand built and is reported once more where it stopped.
// Each form is tried only where the text begins as it must: the others would find nothing there.
ExprParsed ExprParser::Primary(const char** pp) {
    struct Operand {
        bool (*startsWith)(char c);
        Step parse;
    };
    static constexpr Operand kOperands[] = {
        {&StartsName, &ExprParser::NamedReference},
        {&StartsIndirect, &ExprParser::Indirect},
        {&ExprIsIdentStart, &ExprParser::Call},
        {&StartsParenthesised, &ExprParser::Parenthesised},
        {&StartsNumber, &ExprParser::Number},
        {&StartsString, &ExprParser::StringLiteral},
    };
    const char first = *ExprSkipBlanks(*pp);
    for (const Operand& operand : kOperands) {
        if (!operand.startsWith(first))
            continue;
        const ExprParsed parsed = (this->*operand.parse)(pp);
        if (parsed.status == LVRUTL_PARSE_OK)
            return parsed;
        if (parsed.status == LVRUTL_PARSE_ERROR) {
            Discard(parsed);
            return Fail(*pp, LVRUTLMessage::LVRMESSAGE_REASON_FOLLOW_UP);
        }
    }
    return ExprParsed{};
}

// identifier '(' at *pp, which moves past the parenthesis when both are there. A name that no
// resolver knows is reported.
ExprParser::CallHead ExprParser::ReadCallHead(const char** pp) const {
    const char* begin = ExprSkipBlanks(*pp);
    const char* end = ExprIdentEnd(begin);
    const char* p = end;
    if (end == begin || !ExprTakeToken(&p, "("))
        return CallHead{};
    const NameSpan span{begin, static_cast<std::size_t>(end - begin)};
    *pp = p;
    ZURUnicodeString name(span.begin, span.length);
    const Callee callee = Resolve(hooks_, ctx_, name.ConvertToChar());
    if (!callee.found)
        return CallHead{Fail(span, LVRUTLMessage::LVRMESSAGE_REASON_UNKNOWN_FUNCTION), -1, -1,
                        span};
    const ExprParsed call = Leaf(build_ ? NewCallNode(callee, &name) : nullptr);
    return CallHead{call, callee.minArgs, callee.maxArgs, span};
}

// call := identifier '(' [ conditional { ',' conditional } ] ')'
// Each argument is appended to the call in order; the count is checked once the list is closed.
ExprParsed ExprParser::Call(const char** pp) {
    CallHead head = ReadCallHead(pp);
    if (head.call.status != LVRUTL_PARSE_OK)
        return head.call;
    std::size_t count = 0;
    bool closed = ExprTakeToken(pp, ")");
    while (!closed) {
        const ExprParsed arg = Nested(&ExprParser::Conditional, pp);
        if (arg.status != LVRUTL_PARSE_OK)
            return AbandonCall(head, arg, LVRUTLMessage::LVRMESSAGE_REASON_SYNTAX);
        head.call = Append(head.call, arg);
        ++count;
        closed = ExprTakeToken(pp, ")");
        if (!closed && !ExprTakeToken(pp, ","))
            return AbandonCall(head, ExprParsed{},
                               LVRUTLMessage::LVRMESSAGE_REASON_MISSING_PARENTHESIS);
    }
    if (!WithinBounds(count, head.minArgs, head.maxArgs))
        return AbandonCall(head, ExprParsed{}, LVRUTLMessage::LVRMESSAGE_REASON_ARGUMENT_COUNT);
    return CheckDepth(head.call, *pp);
}

// The call and failed go. An argument that failed has reported; otherwise (failed holds nothing)
// the call's own text is wrong, which reports its name.
ExprParsed ExprParser::AbandonCall(const CallHead& head, ExprParsed failed,
                                   ExprReason reason) const {
    Discard(failed);
    Discard(head.call);
    if (failed.status == LVRUTL_PARSE_ERROR)
        return ExprParsed{LVRUTL_PARSE_ERROR};
    return Fail(head.name, reason);
}

// '(' conditional ')': the inner tree itself; no node stands for the parentheses.
ExprParsed ExprParser::Parenthesised(const char** pp) {
    if (!ExprTakeToken(pp, "("))
        return ExprParsed{};
    const ExprParsed inner = Nested(&ExprParser::Conditional, pp);
    if (inner.status == LVRUTL_PARSE_ERROR)
        return inner;
    if (inner.status == LVRUTL_PARSE_NOMATCH) {
        Discard(inner);
        return Fail(*pp);
    }
    if (!ExprTakeToken(pp, ")")) {
        Discard(inner);
        return Fail(*pp, LVRUTLMessage::LVRMESSAGE_REASON_MISSING_PARENTHESIS);
    }
    return inner;
}

// Only text that starts like a number (StartsNumber) gets here: strtod would also take a sign, or
// skip line ends, which are not blanks in this language. Short integers are read directly.
ExprParsed ExprParser::Number(const char** pp) {
    const char* first = ExprSkipBlanks(*pp);
    const ShortInteger integer = ReadShortInteger(first);
    if (integer.end != nullptr) {
        *pp = integer.end;
        return Leaf(build_ ? LVRUTLExpression::ExprInteger(integer.value) : nullptr);
    }
    const char* p = *pp;
    double value = 0.0;
    if (Scanner::ParseTestNumber(&p, &value) != LVRUTL_PARSE_OK)
        return ExprParsed{};
    *pp = p;
    if (!build_)
        return Leaf(nullptr);
    if (IsIntegerLiteral(value, first, p))
        return Leaf(LVRUTLExpression::ExprInteger(static_cast<int>(value)));
    return Leaf(LVRUTLExpression::ExprNumber(value));
}

ExprParsed ExprParser::StringLiteral(const char** pp) {
    ZURUnicodeString text;
    ZURUnicodeString* slot = &text;
    const LVRUTL_PARSE_STATUS status = Scanner::ParseTestString(pp, &slot);
    if (status != LVRUTL_PARSE_OK)
        return ExprParsed{status};
    return Leaf(build_ ? LVRUTLExpression::ExprString(text) : nullptr);
}

// lvalue := reference | indirect
ExprParsed ExprParser::LValue(const char** pp) {
    const ExprParsed named = NamedReference(pp);
    return named.status == LVRUTL_PARSE_NOMATCH ? Indirect(pp) : named;
}

// reference := name [ '[' conditional { ',' conditional } ']' ]
// The indexes make the name strcat(name, "[", i1, ",", i2, ..., "]"), whose value names the
// element (grade[2,3]). A name followed by '(' is a call, left to Call. A missing or faulty
// index, or a missing ']', fails without a report of its own. The cursor moves only on success.
// The indexes are parsed here rather than by a function of their own, since each of them is a
// nesting level that passes through this frame.
ExprParsed ExprParser::NamedReference(const char** pp) {
    const char* const start = *pp;
    const NameSpan name = ReadVariableName(pp);
    if (name.begin == nullptr || Follows(*pp, "(")) {
        *pp = start;
        return ExprParsed{};
    }
    if (!ExprTakeToken(pp, "["))
        return Restore(pp, start, Reference(name, 0, *pp, StringNode(name)));
    ExprParsed list = SubscriptList(name);
    std::size_t indexes = 0;
    for (;;) {
        const ExprParsed index = Nested(&ExprParser::Conditional, pp);
        if (index.status != LVRUTL_PARSE_OK) {
            Discard(index);
            Discard(list);
            *pp = start;
            return ExprParsed{LVRUTL_PARSE_ERROR};
        }
        list = Append(list, index);
        ++indexes;
        if (ExprTakeToken(pp, "]"))
            return Restore(pp, start, Reference(name, indexes, *pp, AppendString(list, "]")));
        if (!ExprTakeToken(pp, ",")) {
            Discard(list);
            *pp = start;
            return ExprParsed{LVRUTL_PARSE_ERROR};
        }
        list = AppendString(list, ",");
    }
}

ExprParsed ExprParser::Restore(const char** pp, const char* start, ExprParsed parsed) {
    if (parsed.status != LVRUTL_PARSE_OK)
        *pp = start;
    return parsed;
}

// name := identifier | '[' { any character but ']' } [ ']' ]: where the name stands, with *pp
// moved past it; no name, and *pp unchanged, when neither form is there. A bracketed name runs
// to the end of the text when its closing bracket is missing.
ExprParser::NameSpan ExprParser::ReadVariableName(const char** pp) {
    const char* begin = ExprSkipBlanks(*pp);
    const char* end = ExprIdentEnd(begin);
    if (end != begin) {
        *pp = end;
        return NameSpan{begin, static_cast<std::size_t>(end - begin)};
    }
    const char* p = *pp;
    if (!ExprTakeToken(&p, "["))
        return NameSpan{};
    const char* close = std::strchr(p, ']');
    const std::size_t length =
        close != nullptr ? static_cast<std::size_t>(close - p) : std::strlen(p);
    *pp = p + length + (close != nullptr ? 1 : 0);
    return NameSpan{p, length};
}

// indirect := '*' unary: the operand's value names the variable that is read. The cursor moves
// only on success.
ExprParsed ExprParser::Indirect(const char** pp) {
    const char* const start = *pp;
    if (!ExprTakeToken(pp, "*"))
        return ExprParsed{};
    const ExprParsed target = Nested(&ExprParser::Unary, pp);
    const char* const rest = *pp;
    *pp = start;
    if (target.status == LVRUTL_PARSE_NOMATCH)
        return Fail(rest);
    if (target.status == LVRUTL_PARSE_ERROR) {
        Discard(target);
        return ExprParsed{LVRUTL_PARSE_ERROR};
    }
    const ExprParsed parsed = Reference(NameSpan{"", 0}, 0, rest, target);
    if (parsed.status == LVRUTL_PARSE_OK)
        *pp = rest;
    return parsed;
}

// The pattern is the name, then for a subscripted name '[', a comma between indexes and ']'
// (grade[,]); an indirect reference has the empty pattern. The host decides whether it may be
// used as a variable; without a hook nothing may.
ExprParsed ExprParser::Reference(NameSpan name, std::size_t indexes, const char* rest,
                                 ExprParsed tree) {
    ZURUnicodeString pattern(name.begin, name.length);
    if (indexes > 0) {
        pattern += "[";
        for (std::size_t i = 1; i < indexes; ++i)
            pattern += ",";
        pattern += "]";
    }
    const bool accepted = hooks_ != nullptr && hooks_->VariableNameValidate != nullptr &&
                          hooks_->VariableNameValidate(ctx_, pattern.ConvertToChar());
    if (!accepted) {
        Discard(tree);
        return Fail(pattern.ConvertToChar(), LVRUTLMessage::LVRMESSAGE_REASON_UNKNOWN_VARIABLE);
    }
    return CheckDepth(Wrap(LVRUTL_OP_VAR, tree), rest);
}

}  // namespace lvrutl::internal

using lvrutl::internal::ExprLevel;
using lvrutl::internal::ExprParser;

LVRUTL_PARSE_STATUS LVRUTLExpression::ParsePrimary(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                   const char** pp, LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::Primary, hooks, ctx, pp, out);
}

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseLValue(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                  const char** pp, LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::LValue, hooks, ctx, pp, out);
}
