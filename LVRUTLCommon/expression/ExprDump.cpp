#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "LVRUTLCommon/expression/LVRUTLExpressionParse.h"
#include "LVRUTLCommon/expression/internal/ExprCharClass.h"
#include "LVRUTLCommon/expression/internal/ExprFunctionTable.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"
#include "LVRUTLCommon/platform/internal/LocaleFreeText.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using lvrutl::internal::ExprIsIdentChar;
using lvrutl::internal::ExprIsIdentStart;
using lvrutl::internal::FormatLocaleFree;
using lvrutl::internal::StrtodLocaleFree;

struct ByteEscape {
    char byte;
    char letter;
};

// The bytes written as a backslash and a letter. Other control bytes and 0x7F are written as
// numeric escapes (see AppendByte); everything else, the backslash included, as itself.
constexpr ByteEscape kByteEscapes[] = {
    {'"', '"'},    {'\x07', 'a'}, {'\x08', 'b'}, {'\x1B', 'e'}, {'\x0C', 'f'},
    {'\x0A', 'n'}, {'\x0D', 'r'}, {'\x09', 't'}, {'\x0B', 'v'},
};

// next is the byte after c (the NUL after the last one). A \x escape takes in every
// hexadecimal digit that follows it, so before such a digit the byte is written as three octal
// digits instead, which end the escape by their count and read back as the same byte.
void AppendByte(std::string& out, char c, char next) {
    for (const ByteEscape& escape : kByteEscapes) {
        if (escape.byte == c) {
            out += '\\';
            out += escape.letter;
            return;
        }
    }
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
        const bool hexDigitFollows = LVRUTLExpressionParse::ParseToDigit(next) >= 0;
        out += FormatLocaleFree(hexDigitFollows ? "\\%03o" : "\\x%02x", byte);
        return;
    }
    out += c;
}

// The widest precision a double needs: 17 significant digits tell every pair of doubles apart.
constexpr int kMostRealDigits = 17;
constexpr int kFewestRealDigits = 6;

// A real in the form "%16g", with the fewest significant digits, six or more, whose text reads
// back as the same double. Six digits already give every real that such a text can carry (the
// dumps written before this rule stand), and a real that needs more, such as 31.1034768, keeps
// them all. Infinities and NaNs have no literal and keep the six-digit form.
std::string RealText(double value) {
    if (!std::isfinite(value))
        return FormatLocaleFree("%16g", value);
    std::string text;
    for (int digits = kFewestRealDigits; digits <= kMostRealDigits; ++digits) {
        text = FormatLocaleFree("%16.*g", digits, value);
        if (StrtodLocaleFree(text.c_str(), nullptr) == value)
            break;
    }
    return text;
}

const ZURUnicodeString* TextOf(const LVRUTL_EXPR* node) {
    if (node == nullptr || node->op != LVRUTL_OP_STRING_LITERAL)
        return nullptr;
    return node->value.string;
}

void AppendQuoted(std::string& out, const ZURUnicodeString* text) {
    out += '"';
    const int length = text != nullptr ? text->GetLengthInByte() : 0;
    for (int i = 0; i < length; ++i) {
        const char* bytes = text->ConvertToChar();
        AppendByte(out, bytes[i], i + 1 < length ? bytes[i + 1] : '\0');
    }
    out += '"';
}

// A name that reads back as the same identifier: not empty, an identifier's first character (a
// letter, '_' or a byte from 0x80) and identifier characters after it. Any other name keeps its
// quotes, since "9 lives" or "-x" written bare would read back as other text.
bool IsSimpleName(const ZURUnicodeString* text) {
    if (text == nullptr || text->GetLengthInByte() == 0)
        return false;
    const char* name = text->ConvertToChar();
    if (!ExprIsIdentStart(name[0]))
        return false;
    for (int i = 1; i < text->GetLengthInByte(); ++i) {
        if (!ExprIsIdentChar(name[i]))
            return false;
    }
    return true;
}

bool HoldsText(const LVRUTL_EXPR* node, const char* text) {
    const ZURUnicodeString* held = TextOf(node);
    return held != nullptr && *held == text;
}

// The shape the parser gives a subscripted name: strcat(name, "[", i1, ",", i2, ..., "]").
bool IsSubscriptedName(const LVRUTL_EXPR* node) {
    if (node == nullptr || node->op != LVRUTL_OP_STRCAT)
        return false;
    const std::vector<LVRUTL_EXPR*>& parts = node->args;
    const std::size_t count = parts.size();
    if (count < 4 || count % 2 != 0)
        return false;
    if (!IsSimpleName(TextOf(parts[0])) || !HoldsText(parts[1], "[") ||
        !HoldsText(parts[count - 1], "]")) {
        return false;
    }
    for (std::size_t i = 3; i < count - 1; i += 2) {
        if (!HoldsText(parts[i], ","))
            return false;
    }
    return true;
}

// Calls carry their name; every other code is written under its first name in the function
// table, and a code without one as "????" and the code.
std::string NameOf(const LVRUTL_EXPR& node) {
    const bool isCall = node.op == LVRUTL_OP_EXTERNAL_CALL || node.op == LVRUTL_OP_PRODUCT_CALL;
    if (isCall && node.value.name != nullptr)
        return node.value.name;
    const char* tableName = isCall ? nullptr : lvrutl::internal::ExprFunctionNameOf(node.op);
    if (tableName != nullptr)
        return tableName;
    return FormatLocaleFree("????%d", static_cast<int>(node.op));
}

// Children of a node still to be written: indexes first, first + step, ... below end, separated
// by commas and followed by close.
struct OpenList {
    const LVRUTL_EXPR* node;
    std::size_t first;
    std::size_t next;
    std::size_t step;
    std::size_t end;
    char close;
};

// Writes a leaf whole, or the text before a node's children with the list of them pushed onto
// open. A null node writes nothing.
void Begin(std::string& out, const LVRUTL_EXPR* node, std::vector<OpenList>& open) {
    if (node == nullptr)
        return;
    switch (node->op) {
        case LVRUTL_OP_NUMBER_LITERAL:
            out += RealText(node->value.real);
            return;
        case LVRUTL_OP_INTEGER_LITERAL:
            out += FormatLocaleFree("%ld", static_cast<long>(node->value.integer));
            return;
        case LVRUTL_OP_STRING_LITERAL:
            AppendQuoted(out, node->value.string);
            return;
        default:
            break;
    }
    const LVRUTL_EXPR* name =
        node->op == LVRUTL_OP_VAR && !node->args.empty() ? node->args[0] : nullptr;
    if (IsSimpleName(TextOf(name))) {
        out += TextOf(name)->ConvertToChar();
        return;
    }
    if (IsSubscriptedName(name)) {
        out += TextOf(name->args[0])->ConvertToChar();
        out += '[';
        open.push_back(OpenList{name, 2, 2, 2, name->args.size() - 1, ']'});
        return;
    }
    out += NameOf(*node);
    out += '(';
    open.push_back(OpenList{node, 0, 0, 1, node->args.size(), ')'});
}

// Walks with an explicit stack, so that no depth of tree can exhaust the machine stack.
void Dump(std::string& out, const LVRUTL_EXPR* root) {
    std::vector<OpenList> open;
    Begin(out, root, open);
    while (!open.empty()) {
        OpenList& list = open.back();
        if (list.next >= list.end) {
            out += list.close;
            open.pop_back();
            continue;
        }
        if (list.next != list.first)
            out += ',';
        const LVRUTL_EXPR* child = list.node->args[list.next];
        list.next += list.step;
        Begin(out, child, open);
    }
}

}  // namespace

ZURUnicodeString LVRUTLExpression::ExprDump(LVRUTL_EXPR* node) {
    ZURUnicodeString text;
    ExprDumpAppend(text, node);
    return text;
}

void LVRUTLExpression::ExprDumpAppend(ZURUnicodeString& text, LVRUTL_EXPR* node) {
    std::string out;
    Dump(out, node);
    text += ZURUnicodeString(out.data(), out.size());
}
