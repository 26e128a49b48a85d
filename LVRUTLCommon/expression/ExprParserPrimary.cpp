#include "LVRUTLCommon/expression/internal/ExprParser.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprFunctionTable.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"
#include "LVRUTLCommon/text/LVRUTLCStringFunctions.h"
#include "LVRUTLCommon/text/LVRUTLCharFunctions.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace lvrutl::internal {
namespace {

using Scanner = LVRUTLExpressionParse;

bool Follows(const char* p, const char* token) {
    return Scanner::ParseTestToken(&p, token) == LVRUTL_PARSE_OK;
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

bool WithinBounds(std::size_t count, const Callee& callee) {
    return (callee.minArgs < 0 || count >= static_cast<std::size_t>(callee.minArgs)) &&
           (callee.maxArgs < 0 || count <= static_cast<std::size_t>(callee.maxArgs));
}

// name := identifier | '[' { any character but ']' } [ ']' ]. A bracketed name runs to the
// end of the text when its closing bracket is missing.
bool ReadVariableName(const char** pp, ZURUnicodeString* name) {
    ZURUnicodeString* slot = name;
    if (Scanner::ParseTestIdent(pp, &slot) == LVRUTL_PARSE_OK)
        return true;
    const char* p = *pp;
    if (Scanner::ParseTestToken(&p, "[") != LVRUTL_PARSE_OK)
        return false;
    const char* close = std::strchr(p, ']');
    const std::size_t length =
        close != nullptr ? static_cast<std::size_t>(close - p) : std::strlen(p);
    *name = ZURUnicodeString(p, length);
    *pp = p + length + (close != nullptr ? 1 : 0);
    return true;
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

}  // namespace

// primary := lvalue | call | '(' conditional ')' | number | string
// A failure discards whatever the operand built and is reported once more where it stopped.
ExprParsed ExprParser::Primary(const char** pp) {
    static constexpr Step kOperands[] = {&ExprParser::LValue, &ExprParser::Call,
                                         &ExprParser::Parenthesised, &ExprParser::Number,
                                         &ExprParser::StringLiteral};
    for (const Step operand : kOperands) {
        const ExprParsed parsed = (this->*operand)(pp);
        if (parsed.status == LVRUTL_PARSE_OK)
            return parsed;
        if (parsed.status == LVRUTL_PARSE_ERROR) {
            Discard(parsed);
            return Fail(*pp);
        }
    }
    return ExprParsed{};
}

// call := identifier '(' [ conditional { ',' conditional } ] ')'
ExprParsed ExprParser::Call(const char** pp) {
    const char* p = *pp;
    ZURUnicodeString name;
    ZURUnicodeString* slot = &name;
    if (Scanner::ParseTestIdent(&p, &slot) != LVRUTL_PARSE_OK ||
        Scanner::ParseTestToken(&p, "(") != LVRUTL_PARSE_OK) {
        return ExprParsed{};
    }
    *pp = p;
    const Callee callee = Resolve(hooks_, ctx_, name.ConvertToChar());
    if (!callee.found)
        return Fail(name.ConvertToChar());

    std::size_t count = 0;
    const ExprParsed call = Arguments(pp, name.ConvertToChar(),
                                      Leaf(build_ ? NewCallNode(callee, &name) : nullptr), &count);
    if (call.status != LVRUTL_PARSE_OK)
        return call;
    if (!WithinBounds(count, callee)) {
        Discard(call);
        return Fail(name.ConvertToChar());
    }
    return CheckDepth(call, *pp);
}

// The argument list after '(', each argument appended to call in order and counted.
ExprParsed ExprParser::Arguments(const char** pp, const char* name, ExprParsed call,
                                 std::size_t* count) {
    if (Scanner::ParseTestToken(pp, ")") == LVRUTL_PARSE_OK)
        return call;
    for (;;) {
        const ExprParsed arg = Nested(&ExprParser::Conditional, pp);
        if (arg.status != LVRUTL_PARSE_OK) {
            Discard(arg);
            Discard(call);
            return arg.status == LVRUTL_PARSE_NOMATCH ? Fail(name) : ExprParsed{arg.status};
        }
        call = Append(call, arg);
        ++*count;
        if (Scanner::ParseTestToken(pp, ")") == LVRUTL_PARSE_OK)
            return call;
        if (Scanner::ParseTestToken(pp, ",") != LVRUTL_PARSE_OK) {
            Discard(call);
            return Fail(name);
        }
    }
}

// '(' conditional ')': the inner tree itself; no node stands for the parentheses.
ExprParsed ExprParser::Parenthesised(const char** pp) {
    if (Scanner::ParseTestToken(pp, "(") != LVRUTL_PARSE_OK)
        return ExprParsed{};
    const ExprParsed inner = Nested(&ExprParser::Conditional, pp);
    if (inner.status == LVRUTL_PARSE_ERROR)
        return inner;
    if (inner.status == LVRUTL_PARSE_NOMATCH ||
        Scanner::ParseTestToken(pp, ")") != LVRUTL_PARSE_OK) {
        Discard(inner);
        return Fail(*pp);
    }
    return inner;
}

// Only text that starts like a number reaches the scanner's number test: strtod would also
// take a sign, or skip line ends, which are not blanks in this language.
ExprParsed ExprParser::Number(const char** pp) {
    const char* first = LVRUTLCStringFunctions::CStringTrimLeading(*pp);
    if (!LVRUTLCharFunctions::CharIsDigit(*first) && *first != '.')
        return ExprParsed{};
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

// lvalue := name [ '[' conditional { ',' conditional } ']' ] | '*' unary
// A name followed by '(' is a call, left to Call. The cursor moves only on success.
ExprParsed ExprParser::LValue(const char** pp) {
    const char* p = *pp;
    ZURUnicodeString name;
    if (!ReadVariableName(&p, &name))
        return Indirect(pp);
    if (Follows(p, "("))
        return ExprParsed{};

    ExprParsed reference = Leaf(build_ ? LVRUTLExpression::ExprString(name) : nullptr);
    ZURUnicodeString pattern = name;
    if (Scanner::ParseTestToken(&p, "[") == LVRUTL_PARSE_OK) {
        reference = Subscripts(&p, reference, &pattern);
        if (reference.status != LVRUTL_PARSE_OK)
            return reference;
    }
    const ExprParsed parsed = Reference(pattern, p, reference);
    if (parsed.status == LVRUTL_PARSE_OK)
        *pp = p;
    return parsed;
}

// The indexes after '[': the name becomes strcat(name, "[", i1, ",", i2, ..., "]"), whose value
// names the element (grade[2,3]), and the pattern that the host validates becomes grade[,]. A
// missing or faulty index, or a missing ']', fails without a report of its own.
ExprParsed ExprParser::Subscripts(const char** pp, ExprParsed name, ZURUnicodeString* pattern) {
    ExprParsed list =
        Leaf(build_ ? LVRUTLExpression::ExprInternalFunction(LVRUTL_OP_STRCAT) : nullptr);
    list = Append(list, name);
    list = Append(list, StringNode("["));
    *pattern += "[";
    for (;;) {
        const ExprParsed index = Nested(&ExprParser::Conditional, pp);
        if (index.status != LVRUTL_PARSE_OK) {
            Discard(index);
            Discard(list);
            return ExprParsed{LVRUTL_PARSE_ERROR};
        }
        list = Append(list, index);
        if (Scanner::ParseTestToken(pp, "]") == LVRUTL_PARSE_OK)
            break;
        if (Scanner::ParseTestToken(pp, ",") != LVRUTL_PARSE_OK) {
            Discard(list);
            return ExprParsed{LVRUTL_PARSE_ERROR};
        }
        list = Append(list, StringNode(","));
        *pattern += ",";
    }
    *pattern += "]";
    return Append(list, StringNode("]"));
}

// indirect := '*' unary: the operand's value names the variable that is read.
ExprParsed ExprParser::Indirect(const char** pp) {
    const char* p = *pp;
    if (Scanner::ParseTestToken(&p, "*") != LVRUTL_PARSE_OK)
        return ExprParsed{};
    const ExprParsed target = Nested(&ExprParser::Unary, &p);
    if (target.status == LVRUTL_PARSE_NOMATCH)
        return Fail(p);
    if (target.status == LVRUTL_PARSE_ERROR) {
        Discard(target);
        return ExprParsed{LVRUTL_PARSE_ERROR};
    }
    const ExprParsed parsed = Reference("", p, target);
    if (parsed.status == LVRUTL_PARSE_OK)
        *pp = p;
    return parsed;
}

// The host decides whether pattern may be used as a variable; without a hook nothing may.
ExprParsed ExprParser::Reference(const ZURUnicodeString& pattern, const char* rest,
                                 ExprParsed name) {
    const bool accepted = hooks_ != nullptr && hooks_->VariableNameValidate != nullptr &&
                          hooks_->VariableNameValidate(ctx_, pattern.ConvertToChar());
    if (!accepted) {
        Discard(name);
        return Fail(pattern.ConvertToChar());
    }
    return CheckDepth(Wrap(LVRUTL_OP_VAR, name), rest);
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
