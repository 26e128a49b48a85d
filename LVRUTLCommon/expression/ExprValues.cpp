#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "LVRUTLCommon/text/LVRUTLCStringFunctions.h"
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include <climits>

namespace {

// Keeps the record's one invariant: a STRING owns its string, no other type owns one.
void ReleaseString(LVRUTLExprValue* v) {
    if (v->type != LVRUTL_TYPE_STRING)
        return;
    delete v->payload.string;
    v->payload.string = nullptr;
}

// The idle record at the chain's head, unlinked, or a new one.
LVRUTLExprValue* TakeRecord(LVRUTLExprValue** chain) {
    LVRUTLExprValue* v = *chain;
    if (v == nullptr)
        return new LVRUTLExprValue();
    *chain = v->payload.next;
    v->type = LVRUTL_TYPE_UNSET;
    v->payload.word = 0;
    return v;
}

bool TextIsTrue(const ZURUnicodeString& text) {
    if (text.GetLengthInByte() == 0)
        return false;
    return LVRUTLCStringFunctions::CStringCompareNC(text.ConvertToChar(), "false") != 0;
}

// Truncation toward zero is defined only when the result fits; everything else, NaN included,
// reads as the smallest int.
int RealToInt(double r) {
    if (r > -2147483649.0 && r < 2147483648.0)
        return static_cast<int>(r);
    return INT_MIN;
}

// atoi's reading, without its undefined overflow: out-of-range texts saturate.
int TextToInt(const ZURUnicodeString& text) {
    int i = 0;
    text.ConvertToNum(&i, "%d");
    return i;
}

double TextToReal(const ZURUnicodeString& text) {
    return LVRUTLConversionFunctions::ConvertStrToDouble(text.ConvertToChar(), nullptr);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The whole text is one number, blanks allowed around it; the empty text is 0.
bool TextIsReal(const ZURUnicodeString& text, double* r) {
    const char* start = text.ConvertToChar();
    const char* end = start;
    const double number = LVRUTLConversionFunctions::ConvertStrToDouble(start, &end);
    while (IsBlank(*end))
        ++end;
    if (*end != '\0')
        return false;
    *r = number;
    return true;
}

}  // namespace

LVRUTLExprValue* LVRUTLExpression::ExprValueNew(LVRUTLExprValue** chain) {
    return TakeRecord(chain);
}

LVRUTLExprValue* LVRUTLExpression::ExprValueNewNull(LVRUTLExprValue** chain) {
    LVRUTLExprValue* v = TakeRecord(chain);
    v->type = LVRUTL_TYPE_NULL;
    return v;
}

LVRUTLExprValue* LVRUTLExpression::ExprValueNewBool(bool b, LVRUTLExprValue** chain) {
    LVRUTLExprValue* v = TakeRecord(chain);
    ExprValueSetBool(v, b);
    return v;
}

LVRUTLExprValue* LVRUTLExpression::ExprValueNewInt(int i, LVRUTLExprValue** chain) {
    LVRUTLExprValue* v = TakeRecord(chain);
    ExprValueSetInt(v, i);
    return v;
}

LVRUTLExprValue* LVRUTLExpression::ExprValueNewReal(double r, LVRUTLExprValue** chain) {
    LVRUTLExprValue* v = TakeRecord(chain);
    ExprValueSetReal(v, r);
    return v;
}

LVRUTLExprValue* LVRUTLExpression::ExprValueNewString(const ZURUnicodeString& s,
                                                      LVRUTLExprValue** chain) {
    LVRUTLExprValue* v = TakeRecord(chain);
    ExprValueSetString(v, s);
    return v;
}

void LVRUTLExpression::ExprValueDelete(LVRUTLExprValue* v, LVRUTLExprValue** chain) {
    if (v == nullptr)
        return;
    ReleaseString(v);
    v->type = LVRUTL_TYPE_UNSET;
    v->payload.next = *chain;
    *chain = v;
}

void LVRUTLExpression::ExprCleanup(LVRUTLExprValue** chain) {
    while (*chain != nullptr) {
        LVRUTLExprValue* v = *chain;
        *chain = v->payload.next;
        delete v;
    }
}

void LVRUTLExpression::ExprValueSetNull(LVRUTLExprValue* v) {
    if (v == nullptr)
        return;
    ReleaseString(v);
    v->type = LVRUTL_TYPE_NULL;
    v->payload.word = 0;
}

void LVRUTLExpression::ExprValueSetBool(LVRUTLExprValue* v, bool b) {
    if (v == nullptr)
        return;
    ReleaseString(v);
    v->type = LVRUTL_TYPE_BOOL;
    v->payload.boolean = b;
}

void LVRUTLExpression::ExprValueSetInt(LVRUTLExprValue* v, int i) {
    if (v == nullptr)
        return;
    ReleaseString(v);
    v->type = LVRUTL_TYPE_INT;
    v->payload.integer = i;
}

void LVRUTLExpression::ExprValueSetReal(LVRUTLExprValue* v, double r) {
    if (v == nullptr)
        return;
    ReleaseString(v);
    v->type = LVRUTL_TYPE_REAL;
    v->payload.real = r;
}

void LVRUTLExpression::ExprValueSetString(LVRUTLExprValue* v, const ZURUnicodeString& s) {
    if (v == nullptr)
        return;
    if (v->type == LVRUTL_TYPE_STRING) {
        *v->payload.string = s;
        return;
    }
    v->type = LVRUTL_TYPE_STRING;
    v->payload.string = new ZURUnicodeString(s);
}

void LVRUTLExpression::ExprValueSetValue(LVRUTLExprValue* v, LVRUTLExprValue* src) {
    if (v == nullptr || src == nullptr)
        return;
    switch (src->type) {
        case LVRUTL_TYPE_UNSET:
            ReleaseString(v);
            v->type = LVRUTL_TYPE_UNSET;
            v->payload.word = 0;
            return;
        case LVRUTL_TYPE_NULL:
            ExprValueSetNull(v);
            return;
        case LVRUTL_TYPE_BOOL:
            ExprValueSetBool(v, src->payload.boolean);
            return;
        case LVRUTL_TYPE_INT:
            ExprValueSetInt(v, src->payload.integer);
            return;
        case LVRUTL_TYPE_REAL:
            ExprValueSetReal(v, src->payload.real);
            return;
        case LVRUTL_TYPE_STRING:
            ExprValueSetString(v, *src->payload.string);
            return;
    }
}

LVRUTL_EXPR_TYPE LVRUTLExpression::ExprValueType(LVRUTLExprValue* v) {
    return v != nullptr ? v->type : LVRUTL_TYPE_NULL;
}

bool LVRUTLExpression::ExprValueIsNull(LVRUTLExprValue* v) {
    return v == nullptr || v->type == LVRUTL_TYPE_UNSET || v->type == LVRUTL_TYPE_NULL;
}

bool LVRUTLExpression::ExprValueBool(LVRUTLExprValue* v) {
    switch (ExprValueType(v)) {
        case LVRUTL_TYPE_BOOL:
            return v->payload.boolean;
        case LVRUTL_TYPE_INT:
            return v->payload.integer != 0;
        case LVRUTL_TYPE_REAL:
            return v->payload.real != 0.0;
        case LVRUTL_TYPE_STRING:
            return TextIsTrue(*v->payload.string);
        default:
            return false;
    }
}

int LVRUTLExpression::ExprValueInt(LVRUTLExprValue* v) {
    switch (ExprValueType(v)) {
        case LVRUTL_TYPE_BOOL:
            return v->payload.boolean ? 1 : 0;
        case LVRUTL_TYPE_INT:
            return v->payload.integer;
        case LVRUTL_TYPE_REAL:
            return RealToInt(v->payload.real);
        case LVRUTL_TYPE_STRING:
            return TextToInt(*v->payload.string);
        default:
            return 0;
    }
}

double LVRUTLExpression::ExprValueReal(LVRUTLExprValue* v) {
    switch (ExprValueType(v)) {
        case LVRUTL_TYPE_BOOL:
            return v->payload.boolean ? 1.0 : 0.0;
        case LVRUTL_TYPE_INT:
            return v->payload.integer;
        case LVRUTL_TYPE_REAL:
            return v->payload.real;
        case LVRUTL_TYPE_STRING:
            return TextToReal(*v->payload.string);
        default:
            return 0.0;
    }
}

ZURUnicodeString LVRUTLExpression::ExprValueString(LVRUTLExprValue* v) {
    ZURUnicodeString text;
    switch (ExprValueType(v)) {
        case LVRUTL_TYPE_BOOL:
            return LVRUTLConversionFunctions::BoolToStr(v->payload.boolean);
        case LVRUTL_TYPE_INT:
            text.BuildFromNum(v->payload.integer, "%d");
            return text;
        case LVRUTL_TYPE_REAL:
            return LVRUTLConversionFunctions::DoubleToStr(v->payload.real);
        case LVRUTL_TYPE_STRING:
            return *v->payload.string;
        default:
            return text;
    }
}

bool LVRUTLExpression::ExprEvalIsReal(LVRUTLExprValue* v, double* r) {
    *r = 0.0;
    switch (ExprValueType(v)) {
        case LVRUTL_TYPE_BOOL:
        case LVRUTL_TYPE_INT:
        case LVRUTL_TYPE_REAL:
            *r = ExprValueReal(v);
            return true;
        case LVRUTL_TYPE_STRING:
            return TextIsReal(*v->payload.string, r);
        default:
            return false;
    }
}
