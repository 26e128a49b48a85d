#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "LVRUTLCommon/expression/internal/ExprCharClass.h"
#include "LVRUTLCommon/expression/internal/ExprValueAccess.h"
#include "LVRUTLCommon/platform/internal/ThreadSlot.h"
#include "LVRUTLCommon/text/LVRUTLCStringFunctions.h"
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"

#include <climits>
#include <cstddef>
#include <utility>

namespace lvrutl::internal {
namespace {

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

// --- Spare strings. A string value owns a heap string, and values come and go at every node, so
// the strings that values release on a thread are kept for the next string values made there: a
// few, and only short ones. An evaluation repeated over many records then allocates no text once
// its strings exist. ExprCleanup and the end of the thread free them.

constexpr std::size_t kSpareTextsKept = 16;
constexpr int kLongestSpareText = 256;  // bytes of text when released; longer strings are freed

// Strings are kept from the first string kept on the thread, which registers the pool's release,
// until the thread ends and the release has run.
enum class SpareTextsState : unsigned char { kUnarmed, kArmed, kReleased };

// The thread's pool, in a thread slot: it is touched at every string a node makes or releases.
struct SpareTexts {
    ZURUnicodeString* texts[kSpareTextsKept];
    std::size_t count;
    SpareTextsState state;
};

SpareTexts& ThreadSpareTexts() {
    return ThreadSlot<SpareTexts>();
}

void FreeSpareTexts(SpareTexts& spares) {
    while (spares.count > 0)
        delete spares.texts[--spares.count];
}

// Frees the thread's spare strings when the thread ends. A thread-local object's destructor is
// registered at its first use on the thread, which Arm makes.
struct SpareTextsRelease {
    bool registered = false;
    ~SpareTextsRelease() {
        FreeSpareTexts(ThreadSpareTexts());
        ThreadSpareTexts().state = SpareTextsState::kReleased;
    }
};

thread_local SpareTextsRelease spareTextsRelease;

// Empties text; assigning an empty text keeps the string's room for the next text.
void Clear(ZURUnicodeString& text) {
    text = "";
}

// A spare string, its old text still in it, or a new one.
ZURUnicodeString* TakeSpareText() {
    SpareTexts& spares = ThreadSpareTexts();
    if (spares.count == 0)
        return new ZURUnicodeString();
    return spares.texts[--spares.count];
}

// The first string kept on the thread arms the release; once the release has run, strings are
// freed.
[[gnu::noinline]] void ArmAndKeepOrFree(ZURUnicodeString* text) {
    SpareTexts& spares = ThreadSpareTexts();
    if (spares.state == SpareTextsState::kReleased) {
        delete text;
        return;
    }
    spareTextsRelease.registered = true;
    spares.state = SpareTextsState::kArmed;
    spares.texts[spares.count++] = text;
}

// A full pool or a long text frees the string.
void KeepSpareText(ZURUnicodeString* text) {
    SpareTexts& spares = ThreadSpareTexts();
    if (spares.count >= kSpareTextsKept || text->GetLengthInByte() > kLongestSpareText) {
        delete text;
        return;
    }
    if (spares.state != SpareTextsState::kArmed) {
        ArmAndKeepOrFree(text);
        return;
    }
    spares.texts[spares.count++] = text;
}

}  // namespace

void ExprFreeSpareTexts() {
    FreeSpareTexts(ThreadSpareTexts());
}

LVRUTLExprValue* ExprNewRecord() {
    return new LVRUTLExprValue();
}

void ExprDropText(LVRUTLExprValue* v) {
    KeepSpareText(v->payload.string);
    v->payload.string = nullptr;
}

ZURUnicodeString& ExprSetEmptyText(LVRUTLExprValue* v) {
    if (v->type != LVRUTL_TYPE_STRING) {
        v->type = LVRUTL_TYPE_STRING;
        v->payload.string = TakeSpareText();
    }
    Clear(*v->payload.string);
    return *v->payload.string;
}

ZURUnicodeString& ExprSetTextFrom(LVRUTLExprValue* v, LVRUTLExprValue* from) {
    if (from->type != LVRUTL_TYPE_STRING) {
        ZURUnicodeString& text = ExprSetEmptyText(v);
        ExprAppendText(from, text);
        return text;
    }
    if (v->type == LVRUTL_TYPE_STRING) {
        std::swap(v->payload.string, from->payload.string);
        return *v->payload.string;
    }
    v->type = LVRUTL_TYPE_STRING;
    v->payload.string = from->payload.string;
    from->type = LVRUTL_TYPE_UNSET;
    from->payload.word = 0;
    return *v->payload.string;
}

ZURUnicodeString* ExprTakeText() {
    ZURUnicodeString* text = TakeSpareText();
    Clear(*text);
    return text;
}

void ExprGiveText(ZURUnicodeString* text) {
    KeepSpareText(text);
}

void ExprSetTakenText(LVRUTLExprValue* v, ZURUnicodeString* text) {
    if (v->type == LVRUTL_TYPE_STRING)
        KeepSpareText(v->payload.string);
    v->type = LVRUTL_TYPE_STRING;
    v->payload.string = text;
}

bool ExprBoolOfText(const ZURUnicodeString& text) {
    if (text.GetLengthInByte() == 0)
        return false;
    return LVRUTLCStringFunctions::CStringCompareNC(text.ConvertToChar(), "false") != 0;
}

int ExprIntOfOther(const LVRUTLExprValue* v) {
    switch (v->type) {
        case LVRUTL_TYPE_BOOL:
            return v->payload.boolean ? 1 : 0;
        case LVRUTL_TYPE_REAL:
            return RealToInt(v->payload.real);
        case LVRUTL_TYPE_STRING:
            return TextToInt(*v->payload.string);
        default:
            return 0;
    }
}

double ExprRealOfText(const ZURUnicodeString& text) {
    return LVRUTLConversionFunctions::ConvertStrToDouble(text.ConvertToChar(), nullptr);
}

// The whole text is one number, blanks allowed around it; the empty text is 0.
bool ExprTextIsReal(const ZURUnicodeString& text, double* r) {
    const char* start = text.ConvertToChar();
    const char* end = start;
    const double number = LVRUTLConversionFunctions::ConvertStrToDouble(start, &end);
    while (ExprIsBlank(*end))
        ++end;
    if (*end != '\0')
        return false;
    *r = number;
    return true;
}

void ExprSetText(LVRUTLExprValue* v, const ZURUnicodeString& s) {
    // s may be v's own string.
    if (v->type != LVRUTL_TYPE_STRING) {
        v->type = LVRUTL_TYPE_STRING;
        v->payload.string = TakeSpareText();
    }
    *v->payload.string = s;
}

void ExprAssignText(const LVRUTLExprValue* v, ZURUnicodeString& out) {
    if (v->type == LVRUTL_TYPE_STRING) {
        out = *v->payload.string;
        return;
    }
    Clear(out);
    ExprAppendText(v, out);
}

void ExprCopyValue(LVRUTLExprValue* v, const LVRUTLExprValue* src) {
    switch (src->type) {
        case LVRUTL_TYPE_UNSET:
            ExprClearValue(v);
            return;
        case LVRUTL_TYPE_NULL:
            ExprSetNull(v);
            return;
        case LVRUTL_TYPE_BOOL:
            ExprSetBool(v, src->payload.boolean);
            return;
        case LVRUTL_TYPE_INT:
            ExprSetInt(v, src->payload.integer);
            return;
        case LVRUTL_TYPE_REAL:
            ExprSetReal(v, src->payload.real);
            return;
        case LVRUTL_TYPE_STRING:
            ExprSetText(v, *src->payload.string);
            return;
    }
}

bool ExprAppendText(const LVRUTLExprValue* v, ZURUnicodeString& out) {
    switch (v->type) {
        case LVRUTL_TYPE_BOOL:
            return out.Append(LVRUTLConversionFunctions::BoolToStr(v->payload.boolean));
        case LVRUTL_TYPE_INT: {
            ZURUnicodeString digits;
            digits.BuildFromNum(v->payload.integer, "%d");
            return out.Append(digits);
        }
        case LVRUTL_TYPE_REAL:
            return out.Append(LVRUTLConversionFunctions::DoubleToStr(v->payload.real));
        case LVRUTL_TYPE_STRING:
            return out.Append(*v->payload.string);
        default:
            return true;
    }
}

ZURUnicodeString ExprTextOf(const LVRUTLExprValue* v) {
    ZURUnicodeString text;
    ExprAppendText(v, text);
    return text;
}

}  // namespace lvrutl::internal

namespace in = lvrutl::internal;

LVRUTLExprValue* LVRUTLExpression::ExprValueNew(LVRUTLExprValue** chain) {
    return in::ExprTakeValue(chain);
}

LVRUTLExprValue* LVRUTLExpression::ExprValueNewNull(LVRUTLExprValue** chain) {
    LVRUTLExprValue* v = in::ExprTakeValue(chain);
    v->type = LVRUTL_TYPE_NULL;
    return v;
}

LVRUTLExprValue* LVRUTLExpression::ExprValueNewBool(bool b, LVRUTLExprValue** chain) {
    LVRUTLExprValue* v = in::ExprTakeValue(chain);
    in::ExprSetBool(v, b);
    return v;
}

LVRUTLExprValue* LVRUTLExpression::ExprValueNewInt(int i, LVRUTLExprValue** chain) {
    LVRUTLExprValue* v = in::ExprTakeValue(chain);
    in::ExprSetInt(v, i);
    return v;
}

LVRUTLExprValue* LVRUTLExpression::ExprValueNewReal(double r, LVRUTLExprValue** chain) {
    LVRUTLExprValue* v = in::ExprTakeValue(chain);
    in::ExprSetReal(v, r);
    return v;
}

LVRUTLExprValue* LVRUTLExpression::ExprValueNewString(const ZURUnicodeString& s,
                                                      LVRUTLExprValue** chain) {
    LVRUTLExprValue* v = in::ExprTakeValue(chain);
    in::ExprSetText(v, s);
    return v;
}

void LVRUTLExpression::ExprValueDelete(LVRUTLExprValue* v, LVRUTLExprValue** chain) {
    if (v == nullptr)
        return;
    in::ExprReturnValue(v, chain);
}

// The thread's spare strings go too: after the cleanup the values have left nothing behind.
void LVRUTLExpression::ExprCleanup(LVRUTLExprValue** chain) {
    while (*chain != nullptr) {
        LVRUTLExprValue* v = *chain;
        *chain = v->payload.next;
        delete v;
    }
    in::ExprFreeSpareTexts();
}

void LVRUTLExpression::ExprValueSetNull(LVRUTLExprValue* v) {
    if (v == nullptr)
        return;
    in::ExprSetNull(v);
}

void LVRUTLExpression::ExprValueSetBool(LVRUTLExprValue* v, bool b) {
    if (v == nullptr)
        return;
    in::ExprSetBool(v, b);
}

void LVRUTLExpression::ExprValueSetInt(LVRUTLExprValue* v, int i) {
    if (v == nullptr)
        return;
    in::ExprSetInt(v, i);
}

void LVRUTLExpression::ExprValueSetReal(LVRUTLExprValue* v, double r) {
    if (v == nullptr)
        return;
    in::ExprSetReal(v, r);
}

void LVRUTLExpression::ExprValueSetString(LVRUTLExprValue* v, const ZURUnicodeString& s) {
    if (v == nullptr)
        return;
    in::ExprSetText(v, s);
}

void LVRUTLExpression::ExprValueSetValue(LVRUTLExprValue* v, LVRUTLExprValue* src) {
    if (v == nullptr || src == nullptr)
        return;
    in::ExprCopyValue(v, src);
}

LVRUTL_EXPR_TYPE LVRUTLExpression::ExprValueType(LVRUTLExprValue* v) {
    return v != nullptr ? v->type : LVRUTL_TYPE_NULL;
}

bool LVRUTLExpression::ExprValueIsNull(LVRUTLExprValue* v) {
    return v == nullptr || v->type == LVRUTL_TYPE_UNSET || v->type == LVRUTL_TYPE_NULL;
}

bool LVRUTLExpression::ExprValueBool(LVRUTLExprValue* v) {
    return v != nullptr && in::ExprBoolOf(v);
}

int LVRUTLExpression::ExprValueInt(LVRUTLExprValue* v) {
    return v != nullptr ? in::ExprIntOf(v) : 0;
}

double LVRUTLExpression::ExprValueReal(LVRUTLExprValue* v) {
    return v != nullptr ? in::ExprRealOf(v) : 0.0;
}

ZURUnicodeString LVRUTLExpression::ExprValueString(LVRUTLExprValue* v) {
    if (v == nullptr)
        return ZURUnicodeString();
    return in::ExprTextOf(v);
}

bool LVRUTLExpression::ExprEvalIsReal(LVRUTLExprValue* v, double* r) {
    if (v == nullptr) {
        *r = 0.0;
        return false;
    }
    return in::ExprNumberOf(v, r);
}
