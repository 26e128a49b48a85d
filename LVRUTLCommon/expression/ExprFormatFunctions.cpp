#include "LVRUTLCommon/expression/internal/ExprStringFunctions.h"

#include "LVRUTLCommon/expression/internal/ExprCharClass.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"
#include "LVRUTLCommon/platform/internal/FixedLikePrintf.h"
#include "LVRUTLCommon/platform/internal/LocaleFreeText.h"

#include <cstring>
#include <string>

namespace lvrutl::internal {
namespace {

bool Refuse(ExprReason reason, const char* name) {
    ExprReportError(reason, name);
    return false;
}

bool SetText(LVRUTLExprValue* result, const std::string& text) {
    ExprSetText(result, ZURUnicodeString(text.data(), text.size()));
    return true;
}

// --- The formats that sprintf accepts. The format is the formula's text, so it is scanned before
// the printer sees it: a conversion that takes anything but one double would read or write
// memory the call never passed.

bool IsFlag(char c) {
    return c != '\0' && std::strchr("-+ #0", c) != nullptr;
}

bool IsRealConversion(char c) {
    return c != '\0' && std::strchr("aAeEfFgG", c) != nullptr;
}

// digits := { '0'-'9' }, moving *p past them; false once the number exceeds the widest field.
// The check comes before the next digit is taken in, so the number never overflows.
bool SkipBoundedDigits(const char** p) {
    int value = 0;
    for (; ExprIsDigit(**p); ++*p) {
        value = value * 10 + (**p - '0');
        if (value > kExprMaxFormatField)
            return false;
    }
    return true;
}

// conversion := { flag } [ digits ] [ '.' [ digits ] ] [ 'l' ] real-letter, read from just after
// its '%'. The 'l' modifier changes nothing on a real conversion, so "%lf" still takes one
// double; a '*', any other length modifier ("L" takes a long double, "ll" and the rest
// integers) or any other letter ends the match.
bool SkipRealConversion(const char** p) {
    while (IsFlag(**p))
        ++*p;
    if (!SkipBoundedDigits(p))
        return false;
    if (**p == '.') {
        ++*p;
        if (!SkipBoundedDigits(p))
            return false;
    }
    if (**p == 'l')
        ++*p;
    if (!IsRealConversion(**p))
        return false;
    ++*p;
    return true;
}

// format := { literal | "%%" | conversion }, holding exactly one conversion.
bool IsOneRealFormat(const char* format) {
    int conversions = 0;
    for (const char* p = format; *p != '\0';) {
        if (*p++ != '%')
            continue;
        if (*p == '%') {
            ++p;
            continue;
        }
        if (!SkipRealConversion(&p))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

// --- The format selection of format(x, w, p), by the sign of p. Each form takes its width and
// its decimals through '*'. A width of 0 pads nothing, which is how a width w <= 0 prints (a
// negative one passed through '*' would left-align instead), and the forms for p <= 0 print no
// decimals.

struct DecimalsForm {
    const char* format;
    bool printsDecimals;  // p decimals; otherwise none
    bool alwaysPoint;     // the '#' flag
};

// p < 0, p = 0, p > 0.
constexpr DecimalsForm kDecimalsForms[] = {
    {"%*.*f", false, false},  // a whole number without a decimal point
    {"%#*.*f", false, true},  // a whole number followed by the decimal point
    {"%*.*f", true, false},   // p decimals
};

const DecimalsForm& FormFor(int decimals) {
    return kDecimalsForms[(decimals > 0) - (decimals < 0) + 1];
}

// format's text for x in a field of width with decimals, appended to text. Out of line, so that
// its room for the digits stays off the frames that the operands' evaluation recurses through.
[[gnu::noinline]] bool AppendFormatted(double x, int width, int decimals, ZURUnicodeString& text) {
    if (width > kExprMaxFormatField || decimals > kExprMaxFormatField)
        return Refuse(LVRUTLMessage::LVRMESSAGE_REASON_ARGUMENT_OUT_OF_RANGE, "FORMAT");
    const DecimalsForm& form = FormFor(decimals);
    const int field = width > 0 ? width : 0;
    const int places = form.printsDecimals ? decimals : 0;
    char room[kFixedLikePrintfRoom];
    const char* fixed = nullptr;
    if (FormatFixedLikePrintf(x, field, places, form.alwaysPoint, room, &fixed)) {
        if (!text.Append(fixed, std::strlen(fixed)))
            return ExprRefuseTooLong("FORMAT");
        return true;
    }
    const std::string printed = FormatLocaleFree(form.format, field, places, x);
    if (!text.Append(printed.data(), printed.size()))
        return ExprRefuseTooLong("FORMAT");
    return true;
}

// format's node at level, its operands evaluated as the walk evaluates children and its text
// appended to text: the number as a real, as numeric codes read theirs, the width and the
// decimals through one scratch value. A failure leaves text as it was.
bool AppendFormatOperands(const ExprEvalScope& scope, LVRUTL_EXPR* node, ZURUnicodeString& text,
                          int level) {
    LVRUTL_EXPR* const* operand = node->args.data();
    const bool widthGiven = node->args.size() == 3;
    double x = 0.0;
    if (!ExprEvalNode(scope, operand[0], &x, level + 1))
        return false;
    ExprScratch value(scope, level + 1);
    int width = 0;
    if (widthGiven) {
        if (!value.Eval(operand[1]))
            return false;
        width = ExprIntOf(value.value());
    }
    if (!value.Eval(operand[widthGiven ? 2 : 1]))
        return false;
    return AppendFormatted(x, width, ExprIntOf(value.value()), text);
}

}  // namespace

bool ExprEvalToString(const ExprOperation& op, LVRUTLExprValue* result) {
    ExprSetText(result, ExprTextOf(op.a()));
    return true;
}

bool ExprEvalSprintf(const ExprOperation& op, LVRUTLExprValue* result) {
    const ZURUnicodeString format = ExprTextOf(op.a());
    if (!IsOneRealFormat(format.ConvertToChar()))
        return Refuse(LVRUTLMessage::LVRMESSAGE_REASON_BAD_FORMAT, "SPRINTF");
    // A conversion always prints something, so empty text is the printer's own failure.
    const std::string text = FormatLocaleFree(format.ConvertToChar(), ExprRealOf(op.b()));
    if (text.empty())
        return Refuse(LVRUTLMessage::LVRMESSAGE_REASON_SYSTEM_FAILURE, "SPRINTF");
    return SetText(result, text);
}

bool ExprEvalFormat(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                    int level) {
    return AppendFormatOperands(scope, node, ExprSetEmptyText(result), level);
}

// The checks the walk makes for any node, then the same operands and text.
bool ExprAppendFormat(const ExprEvalScope& scope, LVRUTL_EXPR* node, ZURUnicodeString& text,
                      int level) {
    if (ExprRowToCompute(scope, node, level) == nullptr)
        return false;
    return AppendFormatOperands(scope, node, text, level) && !scope.depth->exceeded;
}

}  // namespace lvrutl::internal
