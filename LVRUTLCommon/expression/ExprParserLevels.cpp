#include "LVRUTLCommon/expression/internal/ExprParser.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprLimits.h"
#include "LVRUTLCommon/expression/internal/ExprScanText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace lvrutl::internal {
namespace {

// Symbols match as plain prefixes, words only when no identifier character follows them.
enum class Form { Symbol, Word };

// A chain level takes any number of operators (left-associative); a single level takes at most
// one, so a == b == c leaves "== c" unparsed.
enum class Shape { Chain, Single };

struct BinaryOperator {
    const char* text;  // null marks an unused slot
    Form form;
    LVRUTL_EXPR_OP op;
};

struct BinaryLevel {
    ExprLevel level;
    Shape shape;
    // Text that belongs to a looser level although one of this level's operators is a prefix of
    // it; the level ends there without taking an operator.
    std::array<const char*, 2> stops;
    // Tried in order; the first that matches wins.
    std::array<BinaryOperator, 8> operators;
};

constexpr Form kSym = Form::Symbol;
constexpr Form kWord = Form::Word;

// or       := xor { ( '||' | 'or' ) xor }
// xor      := and { ( '^^' | 'xor' ) and }
// and      := bitor { ( '&&' | 'and' ) bitor }
// bitor    := bitand { ( '|' | '^' ) bitand }
// bitand   := equality { '&' equality }
// equality := relational [ ( '==' | '=' | '!=' | '<>' | '<=>' | 'cmp' | 'eq' | 'ne' ) relational ]
// relation := shift [ ( '<=' | '<' | '>=' | '>' | 'le' | 'lt' | 'ge' | 'gt' ) shift ]
// shift    := addition { ( '>>' | '<<' ) addition }
// addition := multiply { ( '+' | '-' | '.' | 'cat' ) multiply }
// multiply := exp { ( '*' | '/' | '%' ) exp }
// Symbols compare numerically and words as text: '<' builds lt, 'lt' builds strlt.
constexpr BinaryLevel kBinaryLevels[] = {
    {ExprLevel::Or, Shape::Chain, {}, {{{"||", kSym, LVRUTL_OP_OR}, {"or", kWord, LVRUTL_OP_OR}}}},
    {ExprLevel::Xor,
     Shape::Chain,
     {},
     {{{"^^", kSym, LVRUTL_OP_XOR}, {"xor", kWord, LVRUTL_OP_XOR}}}},
    {ExprLevel::And,
     Shape::Chain,
     {},
     {{{"&&", kSym, LVRUTL_OP_AND}, {"and", kWord, LVRUTL_OP_AND}}}},
    {ExprLevel::Bitor,
     Shape::Chain,
     {{"^^", "||"}},
     {{{"|", kSym, LVRUTL_OP_BITOR}, {"^", kSym, LVRUTL_OP_BITXOR}}}},
    {ExprLevel::BitAnd, Shape::Chain, {{"&&"}}, {{{"&", kSym, LVRUTL_OP_BITAND}}}},
    {ExprLevel::Equality,
     Shape::Single,
     {},
     {{{"==", kSym, LVRUTL_OP_EQ},
       {"=", kSym, LVRUTL_OP_EQ},
       {"!=", kSym, LVRUTL_OP_NE},
       {"<>", kSym, LVRUTL_OP_NE},
       {"<=>", kSym, LVRUTL_OP_CMP},
       {"cmp", kWord, LVRUTL_OP_STRCMP},
       {"eq", kWord, LVRUTL_OP_STREQ},
       {"ne", kWord, LVRUTL_OP_STRNE}}}},
    {ExprLevel::Relational,
     Shape::Single,
     {{"<=>", "<>"}},
     {{{"<=", kSym, LVRUTL_OP_LE},
       {"<", kSym, LVRUTL_OP_LT},
       {">=", kSym, LVRUTL_OP_GE},
       {">", kSym, LVRUTL_OP_GT},
       {"le", kWord, LVRUTL_OP_STRLE},
       {"lt", kWord, LVRUTL_OP_STRLT},
       {"ge", kWord, LVRUTL_OP_STRGE},
       {"gt", kWord, LVRUTL_OP_STRGT}}}},
    {ExprLevel::Shift,
     Shape::Chain,
     {},
     {{{">>", kSym, LVRUTL_OP_SHIFTR}, {"<<", kSym, LVRUTL_OP_SHIFTL}}}},
    {ExprLevel::Addition,
     Shape::Chain,
     {},
     {{{"+", kSym, LVRUTL_OP_ADD},
       {"-", kSym, LVRUTL_OP_SUB},
       {".", kSym, LVRUTL_OP_STRCAT},
       {"cat", kWord, LVRUTL_OP_STRCAT}}}},
    {ExprLevel::Multiply,
     Shape::Chain,
     {},
     {{{"*", kSym, LVRUTL_OP_MUL}, {"/", kSym, LVRUTL_OP_DIV}, {"%", kSym, LVRUTL_OP_MOD}}}},
};

constexpr std::size_t IndexOf(ExprLevel level) {
    return static_cast<std::size_t>(level) - static_cast<std::size_t>(ExprLevel::Or);
}

constexpr bool RowsFollowTheLevels() {
    for (std::size_t i = 0; i < std::size(kBinaryLevels); ++i) {
        if (IndexOf(kBinaryLevels[i].level) != i)
            return false;
    }
    return true;
}

static_assert(std::size(kBinaryLevels) == IndexOf(ExprLevel::Exp),
              "one row per binary level, Or to Multiply");
static_assert(RowsFollowTheLevels(), "rows in the order of ExprLevel");

// Each prefix operator is one character.
struct UnaryOperator {
    char symbol;
    LVRUTL_EXPR_OP op;
};

// unary := ( '+' | '-' | '~' | '!' ) unary | primary; the prefix plus makes its operand a real.
constexpr UnaryOperator kUnaryOperators[] = {
    {'+', LVRUTL_OP_REAL},
    {'-', LVRUTL_OP_NEGATE},
    {'~', LVRUTL_OP_BITNOT},
    {'!', LVRUTL_OP_NOT},
};

constexpr std::size_t kBinaryLevelCount = std::size(kBinaryLevels);

// Where an operator's text ends in p (after blanks), or null when p does not hold it; a word must
// not run on into an identifier.
const char* MatchAt(const char* p, const char* text, Form form) {
    const char* end = ExprMatchToken(p, text);
    if (end == nullptr || (form == Form::Word && ExprIsIdentChar(*end)))
        return nullptr;
    return end;
}

bool AtStop(const BinaryLevel& row, const char* p) {
    for (const char* stop : row.stops) {
        if (stop != nullptr && ExprMatchToken(p, stop) != nullptr)
            return true;
    }
    return false;
}

struct OperatorMatch {
    const BinaryOperator* op = nullptr;
    std::size_t level = 0;  // index into kBinaryLevels
};

// One operator of kBinaryLevels: its level and its place in the level's row.
struct OperatorRef {
    std::uint8_t level = 0;
    std::uint8_t slot = 0;
};

// The operators that begin with one character, in the order the descent through the levels tries
// them: the tightest level first, and within a level the row's order. An operator can only match
// text that begins with its first character, so the others need not be tried.
struct OperatorBucket {
    std::array<OperatorRef, 6> refs{};
    std::size_t count = 0;
};

// Buckets by first character, letters in lower case (the words' case is folded), ASCII only: no
// operator begins with a byte from 0x80.
using OperatorIndex = std::array<OperatorBucket, 128>;

// Every operator begins with an ASCII character that case folding leaves as it is, and no
// character begins more operators than a bucket holds.
constexpr bool OperatorsFitTheIndex() {
    std::array<std::size_t, 128> perFirst{};
    for (const BinaryLevel& row : kBinaryLevels) {
        for (const BinaryOperator& candidate : row.operators) {
            if (candidate.text == nullptr)
                continue;
            const auto first = static_cast<unsigned char>(candidate.text[0]);
            if (first >= perFirst.size() || ExprFoldCase(candidate.text[0]) != candidate.text[0])
                return false;
            if (++perFirst[first] > OperatorBucket{}.refs.size())
                return false;
        }
    }
    return true;
}

static_assert(OperatorsFitTheIndex(), "operators start with lower-case ASCII, few per character");

constexpr OperatorIndex IndexOperators() {
    OperatorIndex index{};
    for (std::size_t level = kBinaryLevelCount; level-- > 0;) {
        const auto& operators = kBinaryLevels[level].operators;
        for (std::size_t slot = 0; slot < operators.size(); ++slot) {
            const char* text = operators[slot].text;
            if (text == nullptr)
                continue;
            OperatorBucket& bucket = index[static_cast<unsigned char>(text[0])];
            bucket.refs[bucket.count++] =
                OperatorRef{static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(slot)};
        }
    }
    return index;
}

constexpr OperatorIndex kOperatorsByFirst = IndexOperators();

// The operator at *pp of the levels from lowest to highest (indexes into kBinaryLevels), which it
// moves past, tried as the descent through the levels would try it: the tightest level first.
// None (cursor unchanged) when no such level has one.
OperatorMatch MatchBinary(std::size_t lowest, std::size_t highest, const char** pp) {
    const char* p = ExprSkipBlanks(*pp);
    const auto first = static_cast<unsigned char>(ExprFoldCase(*p));
    if (first >= kOperatorsByFirst.size())
        return OperatorMatch{};
    const OperatorBucket& bucket = kOperatorsByFirst[first];
    for (std::size_t i = 0; i < bucket.count; ++i) {
        const OperatorRef ref = bucket.refs[i];
        const BinaryLevel& row = kBinaryLevels[ref.level];
        if (ref.level < lowest || ref.level > highest || AtStop(row, p))
            continue;
        const BinaryOperator& candidate = row.operators[ref.slot];
        const char* end = MatchAt(p, candidate.text, candidate.form);
        if (end != nullptr) {
            *pp = end;
            return OperatorMatch{&candidate, ref.level};
        }
    }
    return OperatorMatch{};
}

const UnaryOperator* MatchUnary(const char** pp) {
    const char* p = ExprSkipBlanks(*pp);
    for (const UnaryOperator& candidate : kUnaryOperators) {
        if (*p == candidate.symbol) {
            *pp = p + 1;
            return &candidate;
        }
    }
    return nullptr;
}

}  // namespace

// conditional := or [ '?' conditional ':' conditional ]
ExprParsed ExprParser::Conditional(const char** pp) {
    const ExprParsed condition = Climb(Power(Unary(pp), pp), ExprLevel::Or, pp);
    if (condition.status != LVRUTL_PARSE_OK || !ExprTakeToken(pp, "?")) {
        return condition;
    }
    return Branches(condition, pp);
}

// The branches after '?', kept apart from Conditional so that the frames of the common case,
// which has none, stay small. A missing branch or ':' discards the whole conditional; a failing
// branch leaves the condition as the partial result.
ExprParsed ExprParser::Branches(ExprParsed condition, const char** pp) {
    const ExprParsed then = Nested(&ExprParser::Conditional, pp);
    if (then.status == LVRUTL_PARSE_ERROR) {
        Discard(then);
        return Partial(condition);
    }
    if (then.status == LVRUTL_PARSE_NOMATCH || !ExprTakeToken(pp, ":")) {
        Discard(condition);
        Discard(then);
        return Fail(*pp);
    }
    const ExprParsed otherwise = Nested(&ExprParser::Conditional, pp);
    if (otherwise.status == LVRUTL_PARSE_ERROR) {
        Discard(then);
        Discard(otherwise);
        return Partial(condition);
    }
    if (otherwise.status == LVRUTL_PARSE_NOMATCH) {
        Discard(condition);
        Discard(then);
        return Fail(*pp);
    }
    LVRUTL_EXPR* node =
        build_ ? LVRUTLExpression::ExpreIIF(condition.node, then.node, otherwise.node) : nullptr;
    const int height = std::max({condition.height, then.height, otherwise.height}) + 1;
    return CheckDepth(ExprParsed{LVRUTL_PARSE_OK, height, node}, *pp);
}

// Precedence climbing over kBinaryLevels, in the manner of a subexpr(limit): left (returned as it
// is unless it was parsed), then each operator of the levels from level to Multiply with its
// right operand, an operand with every operator of a tighter level after it. A chain level takes
// its operators again; after a single level's operator only looser ones follow, so a == b == c
// leaves "== c". This builds the tree that the level-by-level descent of the grammar builds, in
// the same order, with the same reports and partial results: an absent right operand is reported
// where it should start and takes the left operand with it; a failing one leaves the left operand
// as the partial result; a tree grown too deep is reported where its right operand ends.
//
// A right operand's first operand is parsed in this frame, and only the tighter operators after
// it climb one recursion further, so an operand nested in parentheses, calls or subscripts costs
// one frame of Climb per operator waiting for it. Every such operator is an ancestor of whatever
// is parsed meanwhile: with kExprMaxTreeDepth - 1 of them waiting the tree can only grow too deep,
// and the text is refused there, where the next operand would start. That bounds the recursion by
// the tree depth, whatever the nesting.
ExprParsed ExprParser::Climb(ExprParsed left, ExprLevel level, const char** pp) {
    if (left.status != LVRUTL_PARSE_OK)
        return left;
    const std::size_t lowest = IndexOf(level);
    std::size_t highest = kBinaryLevelCount - 1;
    for (;;) {
        const OperatorMatch match = MatchBinary(lowest, highest, pp);
        if (match.op == nullptr)
            return left;
        if (match.op->op == LVRUTL_OP_BITXOR && hooks_ != nullptr && hooks_->WarnBitXorCaret)
            Report(*pp);
        ExprParsed right{LVRUTL_PARSE_NOMATCH};
        if (waiting_ < kExprMaxTreeDepth - 1) {
            ++waiting_;
            right = Power(Unary(pp), pp);
            const std::size_t tighter = match.level + 1;
            if (right.status == LVRUTL_PARSE_OK && tighter < kBinaryLevelCount)
                right = Climb(right, kBinaryLevels[tighter].level, pp);
            --waiting_;
        }
        left = JoinRight(match.op->op, left, right, *pp);
        if (left.status != LVRUTL_PARSE_OK)
            return left;
        if (kBinaryLevels[match.level].shape == Shape::Single) {
            if (match.level == lowest)
                return left;
            highest = match.level - 1;
        } else {
            highest = match.level;
        }
    }
}

// exp := unary [ '**' exp ], so 2 ** 3 ** 2 is 2 ** (3 ** 2) and -2 ** 2 is (-2) ** 2.
ExprParsed ExprParser::Exp(const char** pp) {
    return Power(Unary(pp), pp);
}

// The '**' exp that may follow the unary operand left.
ExprParsed ExprParser::Power(ExprParsed left, const char** pp) {
    if (left.status != LVRUTL_PARSE_OK || !ExprTakeToken(pp, "**"))
        return left;
    const ExprParsed right = Nested(&ExprParser::Exp, pp);
    return JoinRight(LVRUTL_OP_POW, left, right, *pp);
}

// unary := ( '+' | '-' | '~' | '!' ) unary | primary
ExprParsed ExprParser::Unary(const char** pp) {
    const UnaryOperator* op = MatchUnary(pp);
    return op == nullptr ? Primary(pp) : Prefixed(op->op, pp);
}

// The unary operand after a prefix operator and the node over it. An absent operand is
// reported where it should have started.
ExprParsed ExprParser::Prefixed(LVRUTL_EXPR_OP op, const char** pp) {
    const ExprParsed operand = Nested(&ExprParser::Unary, pp);
    if (operand.status == LVRUTL_PARSE_NOMATCH)
        return Fail(*pp);
    if (operand.status == LVRUTL_PARSE_ERROR)
        return operand;
    return CheckDepth(Wrap(op, operand), *pp);
}

}  // namespace lvrutl::internal

using lvrutl::internal::ExprLevel;
using lvrutl::internal::ExprParser;

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseOr(LVRUTL_EXPR_HOOKS* hooks, void* ctx, const char** pp,
                                              LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::Or, hooks, ctx, pp, out);
}

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseXor(LVRUTL_EXPR_HOOKS* hooks, void* ctx, const char** pp,
                                               LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::Xor, hooks, ctx, pp, out);
}

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseAnd(LVRUTL_EXPR_HOOKS* hooks, void* ctx, const char** pp,
                                               LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::And, hooks, ctx, pp, out);
}

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseBitor(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                 const char** pp, LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::Bitor, hooks, ctx, pp, out);
}

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseBitAnd(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                  const char** pp, LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::BitAnd, hooks, ctx, pp, out);
}

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseEquality(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                    const char** pp, LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::Equality, hooks, ctx, pp, out);
}

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseRelational(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                      const char** pp, LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::Relational, hooks, ctx, pp, out);
}

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseShift(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                 const char** pp, LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::Shift, hooks, ctx, pp, out);
}

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseAddition(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                    const char** pp, LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::Addition, hooks, ctx, pp, out);
}

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseMultiply(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                    const char** pp, LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::Multiply, hooks, ctx, pp, out);
}

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseExp(LVRUTL_EXPR_HOOKS* hooks, void* ctx, const char** pp,
                                               LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::Exp, hooks, ctx, pp, out);
}

LVRUTL_PARSE_STATUS LVRUTLExpression::ParseUnary(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                 const char** pp, LVRUTL_EXPR** out) {
    return ExprParser::Run(ExprLevel::Unary, hooks, ctx, pp, out);
}
