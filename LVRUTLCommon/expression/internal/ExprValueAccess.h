// Value records as the evaluator's hot paths read and write them: the common cases in line, the
// rest (texts, conversions from texts) out of line in ExprValues.cpp. The exported value functions
// of LVRUTLExpression are these plus their null-record checks. A string that a value releases is
// kept for the calling thread's next string value. Every record passed here is non-null; a record
// and its chain are one thread's at a time. Not installed.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExprValue.h"
#include "LVRUTLCommon/expression/internal/ExprKernels.h"

#include <cstdint>

class ZURUnicodeString;

namespace lvrutl::internal {

// --- Out of line.

// A new record from the heap, UNSET; the chain had none idle.
LVRUTLExprValue* ExprNewRecord();
// Destroys the string of a STRING record and nulls the payload; the caller then gives the record
// its new type. The string object is kept for the thread's next string value.
void ExprDropText(LVRUTLExprValue* v);
// Frees the strings kept for the calling thread's next string values.
void ExprFreeSpareTexts();
// An empty string for a hook to fill, to be handed to ExprSetTakenText or back with ExprGiveText.
ZURUnicodeString* ExprTakeText();
void ExprGiveText(ZURUnicodeString* text);
// v becomes a STRING owning text, which came from ExprTakeText.
void ExprSetTakenText(LVRUTLExprValue* v, ZURUnicodeString* text);
// v becomes a STRING with the empty text, a string v held keeping its object; the text to fill.
ZURUnicodeString& ExprSetEmptyText(LVRUTLExprValue* v);
// v becomes a STRING holding the text form of from, another record; the text, to append to. A
// string that from holds moves to v without a copy, from then holding v's former string or left
// UNSET.
ZURUnicodeString& ExprSetTextFrom(LVRUTLExprValue* v, LVRUTLExprValue* from);
// The conversions of the value table for the types that the inline readers leave out.
bool ExprBoolOfText(const ZURUnicodeString& text);
int ExprIntOfOther(const LVRUTLExprValue* v);
double ExprRealOfText(const ZURUnicodeString& text);
bool ExprTextIsReal(const ZURUnicodeString& text, double* r);
// v becomes a STRING holding the text of s (which may be v's own); a string v held already keeps
// its object.
void ExprSetText(LVRUTLExprValue* v, const ZURUnicodeString& s);
// v becomes a copy of src, a string with a text of its own; nothing for a type outside the
// enumeration.
void ExprCopyValue(LVRUTLExprValue* v, const LVRUTLExprValue* src);
// The text form of v by the conversion table, appended to out, written over out's text, or as a
// new string. The append answers false, with out as it was, when out would grow longer than a
// string may be, which an empty out never does.
bool ExprAppendText(const LVRUTLExprValue* v, ZURUnicodeString& out);
void ExprAssignText(const LVRUTLExprValue* v, ZURUnicodeString& out);
ZURUnicodeString ExprTextOf(const LVRUTLExprValue* v);

// --- The chain: a stack of idle records.

// The idle record at the chain's head, unlinked and UNSET, or a new one.
inline LVRUTLExprValue* ExprTakeValue(LVRUTLExprValue** chain) {
    LVRUTLExprValue* v = *chain;
    if (v == nullptr)
        return ExprNewRecord();
    *chain = v->payload.next;
    v->type = LVRUTL_TYPE_UNSET;
    v->payload.word = 0;
    return v;
}

// v, its string destroyed, back on the chain's head.
inline void ExprReturnValue(LVRUTLExprValue* v, LVRUTLExprValue** chain) {
    if (v->type == LVRUTL_TYPE_STRING)
        ExprDropText(v);
    v->type = LVRUTL_TYPE_UNSET;
    v->payload.next = *chain;
    *chain = v;
}

// --- Writers: each destroys a string that v held.

// UNSET, as a record fresh from the chain.
inline void ExprClearValue(LVRUTLExprValue* v) {
    if (v->type == LVRUTL_TYPE_STRING)
        ExprDropText(v);
    v->type = LVRUTL_TYPE_UNSET;
    v->payload.word = 0;
}

inline void ExprSetNull(LVRUTLExprValue* v) {
    ExprClearValue(v);
    v->type = LVRUTL_TYPE_NULL;
}

inline void ExprSetBool(LVRUTLExprValue* v, bool b) {
    if (v->type == LVRUTL_TYPE_STRING)
        ExprDropText(v);
    v->type = LVRUTL_TYPE_BOOL;
    v->payload.boolean = b;
}

inline void ExprSetInt(LVRUTLExprValue* v, int i) {
    if (v->type == LVRUTL_TYPE_STRING)
        ExprDropText(v);
    v->type = LVRUTL_TYPE_INT;
    v->payload.integer = i;
}

inline void ExprSetReal(LVRUTLExprValue* v, double r) {
    if (v->type == LVRUTL_TYPE_STRING)
        ExprDropText(v);
    v->type = LVRUTL_TYPE_REAL;
    v->payload.real = r;
}

// v takes over what from holds, a string by its pointer, and from is left UNSET. Nothing happens
// for a type outside the enumeration, as for a copy.
inline void ExprMoveValue(LVRUTLExprValue* v, LVRUTLExprValue* from) {
    if (static_cast<std::uint32_t>(from->type) > LVRUTL_TYPE_STRING)
        return;
    if (v->type == LVRUTL_TYPE_STRING)
        ExprDropText(v);
    v->type = from->type;
    v->payload = from->payload;
    from->type = LVRUTL_TYPE_UNSET;
    from->payload.word = 0;
}

// --- Readers, by the conversion table.

inline bool ExprBoolOf(const LVRUTLExprValue* v) {
    switch (v->type) {
        case LVRUTL_TYPE_BOOL:
            return v->payload.boolean;
        case LVRUTL_TYPE_INT:
            return v->payload.integer != 0;
        case LVRUTL_TYPE_REAL:
            return ExprTruth(v->payload.real);
        case LVRUTL_TYPE_STRING:
            return ExprBoolOfText(*v->payload.string);
        default:
            return false;
    }
}

inline int ExprIntOf(const LVRUTLExprValue* v) {
    if (v->type == LVRUTL_TYPE_INT)
        return v->payload.integer;
    return ExprIntOfOther(v);
}

inline double ExprRealOf(const LVRUTLExprValue* v) {
    switch (v->type) {
        case LVRUTL_TYPE_REAL:
            return v->payload.real;
        case LVRUTL_TYPE_INT:
            return v->payload.integer;
        case LVRUTL_TYPE_BOOL:
            return ExprRealOfTruth(v->payload.boolean);
        case LVRUTL_TYPE_STRING:
            return ExprRealOfText(*v->payload.string);
        default:
            return 0.0;
    }
}

// The strict numeric test: *r receives the number of a bool, int, real or numeric text and 0.0
// otherwise.
inline bool ExprNumberOf(const LVRUTLExprValue* v, double* r) {
    *r = 0.0;
    switch (v->type) {
        case LVRUTL_TYPE_BOOL:
        case LVRUTL_TYPE_INT:
        case LVRUTL_TYPE_REAL:
            *r = ExprRealOf(v);
            return true;
        case LVRUTL_TYPE_STRING:
            return ExprTextIsReal(*v->payload.string, r);
        default:
            return false;
    }
}

}  // namespace lvrutl::internal
