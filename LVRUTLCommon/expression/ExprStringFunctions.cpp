#include "LVRUTLCommon/expression/internal/ExprStringFunctions.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprCharClass.h"
#include "LVRUTLCommon/platform/ZURListValZURUnicodeString.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lvrutl::internal {
namespace {

using LVR = LVRUTLExpression;

// An operand's text and the view of its bytes, NULs included; the view lives with the text.
class Bytes {
public:
    explicit Bytes(LVRUTLExprValue* v)
        : text_(ExprTextOf(v)),
          view_(text_.ConvertToChar(), static_cast<std::size_t>(text_.GetLengthInByte())) {}

    std::string_view view() const { return view_; }

private:
    ZURUnicodeString text_;
    std::string_view view_;
};

// Positions and lengths of a platform string fit an int, since its length is one.
int PositionOrNone(std::size_t position) {
    return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

void SetBytes(LVRUTLExprValue* result, std::string_view bytes) {
    ExprSetText(result, ZURUnicodeString(bytes.data(), bytes.size()));
}

// Blanks are the space and the tab only, as for the library's byte-string trims: line ends and
// other white space stay. Those trims stop at a NUL byte, which would lose what follows it.
std::string_view WithoutLeadingBlanks(std::string_view s) {
    while (!s.empty() && ExprIsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view WithoutTrailingBlanks(std::string_view s) {
    while (!s.empty() && ExprIsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// At most count bytes of s from start, negative arguments counting as 0. The end is worked out in
// 64 bits so that no start or count, however large, overflows.
std::string_view Substring(std::string_view s, int start, int count) {
    const std::int64_t first = start < 0 ? 0 : start;
    const std::int64_t wanted = count < 0 ? 0 : count;
    const std::int64_t available = static_cast<std::int64_t>(s.size()) - first;
    const std::int64_t taken = wanted < available ? wanted : available;
    if (taken <= 0)
        return {};
    return s.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(taken));
}

}  // namespace

bool ExprEvalStrlen(const ExprOperation& op, LVRUTLExprValue* result) {
    ExprSetInt(result, ExprTextOf(op.a()).GetLengthInByte());
    return true;
}

bool ExprEvalIndex(const ExprOperation& op, LVRUTLExprValue* result) {
    const Bytes s(op.a());
    const Bytes t(op.b());
    ExprSetInt(result, PositionOrNone(s.view().find(t.view())));
    return true;
}

bool ExprEvalRindex(const ExprOperation& op, LVRUTLExprValue* result) {
    const Bytes s(op.a());
    const Bytes t(op.b());
    ExprSetInt(result, PositionOrNone(s.view().rfind(t.view())));
    return true;
}

bool ExprEvalScan(const ExprOperation& op, LVRUTLExprValue* result) {
    const Bytes s(op.a());
    const Bytes t(op.b());
    ExprSetInt(result, PositionOrNone(s.view().find_first_of(t.view())));
    return true;
}

bool ExprEvalSubstr(const ExprOperation& op, LVRUTLExprValue* result) {
    const Bytes s(op.a());
    SetBytes(result, Substring(s.view(), ExprIntOf(op.b()), ExprIntOf(op.c())));
    return true;
}

bool ExprEvalParse(const ExprOperation& op, LVRUTLExprValue* result) {
    ZURListValZURUnicodeString fields;
    LVR::SplitString(ExprTextOf(op.a()), ExprTextOf(op.b()), fields);
    const int n = ExprIntOf(op.c());
    if (n < 0 || n >= fields.Size()) {
        ExprSetText(result, ZURUnicodeString());
        return true;
    }
    ExprSetText(result, fields[n + 1]);
    return true;
}

bool ExprEvalChar(const ExprOperation& op, LVRUTLExprValue* result) {
    const auto lowBits = static_cast<unsigned char>(static_cast<unsigned>(ExprIntOf(op.a())));
    ExprSetText(result, ZURUnicodeString(static_cast<char>(lowBits), 1));
    return true;
}

bool ExprEvalIchar(const ExprOperation& op, LVRUTLExprValue* result) {
    const Bytes s(op.a());
    const int first = s.view().empty() ? 0 : static_cast<signed char>(s.view().front());
    ExprSetInt(result, first);
    return true;
}

bool ExprEvalTrim(const ExprOperation& op, LVRUTLExprValue* result) {
    const Bytes s(op.a());
    const LVRUTL_EXPR_OP code = op.node->op;
    std::string_view trimmed = s.view();
    if (code != LVRUTL_OP_TRIMR)
        trimmed = WithoutLeadingBlanks(trimmed);
    if (code != LVRUTL_OP_TRIML)
        trimmed = WithoutTrailingBlanks(trimmed);
    SetBytes(result, trimmed);
    return true;
}

}  // namespace lvrutl::internal

// An empty separator would be found at every position and cut the text into empty fields only;
// it cuts nothing instead.
bool LVRUTLExpression::SplitString(const ZURUnicodeString& text, const ZURUnicodeString& separator,
                                   ZURListValZURUnicodeString& fields) {
    const int length = text.GetLengthInChar();
    int start = 0;
    if (separator.GetLengthInChar() > 0) {
        for (int q = text.SearchSubString(separator, 0, 1); q >= 0;
             q = text.SearchSubString(separator, start, 1)) {
            fields.Append(text.SubString(start, q - start));
            start = q + 1;
            if (start >= length)
                break;
        }
    }
    fields.Append(text.SubString(start, -1));
    return fields.Size() > 0;
}
