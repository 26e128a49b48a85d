// Value-mode handlers of the string built-ins: conversion to text, formatting of a real, length,
// search, extraction, field splitting, character codes and trimming. Each handler has the shape
// of ExprEvalInternal.h and owns nothing past its call; one evaluation, one thread. Not installed.
//
// Strings may hold NUL bytes (char(0) makes one): every handler except sprintf, whose format is
// read up to its first NUL as printf reads it, treats them as ordinary bytes, so lengths and
// positions agree with strlen and no byte after a NUL is lost.
#pragma once

#include "LVRUTLCommon/expression/internal/ExprEvalInternal.h"

namespace lvrutl::internal {

// The widest field and the most decimals that sprintf and format print. A field comes from the
// formula's text, which is outside input, and a field of two billion characters would be two
// gigabytes of text; ten thousand is far beyond any column of a report or a file, and beyond the
// 1074 decimals that print every double exactly. A larger width or precision fails the
// evaluation with the report "SPRINTF" or "FORMAT".
constexpr int kExprMaxFormatField = 10000;

// string(s): the text form of any value.
bool ExprEvalToString(const ExprOperation& op, LVRUTLExprValue* result);
// sprintf(format, x): x printed with a format that holds literal text, any number of "%%" and
// exactly one conversion of a real (a A e E f F g G) with optional flags "-+ #0", a width and a
// precision written as digits, and the length modifier 'l', which changes nothing there. Every
// other format is refused with the report "SPRINTF", so that the printer never reads or writes
// anything but the one real.
bool ExprEvalSprintf(const ExprOperation& op, LVRUTLExprValue* result);
// format(x, p) and format(x, w, p): x with p decimals (none and no point for p < 0, the point
// alone for p = 0), right-aligned in at least w characters when w > 0. One function computes the
// node, whether its text is a value of its own (ExprEvalFormat, the code's computation) or is
// appended to a text built of parts (ExprAppendFormat, for strcat, which makes the checks of the
// walk first). False, text as it was, when the node fails.
bool ExprEvalFormat(const ExprEvalScope& scope, LVRUTL_EXPR* node, LVRUTLExprValue* result,
                    int level);
bool ExprAppendFormat(const ExprEvalScope& scope, LVRUTL_EXPR* node, ZURUnicodeString& text,
                      int level);

bool ExprEvalStrlen(const ExprOperation& op, LVRUTLExprValue* result);
// index, rindex: first and last position of t in s, -1 when none; an empty t is found at 0 and
// at the length of s respectively.
bool ExprEvalIndex(const ExprOperation& op, LVRUTLExprValue* result);
bool ExprEvalRindex(const ExprOperation& op, LVRUTLExprValue* result);
// scan(s, t): the first position of s whose byte occurs in t, -1 when none.
bool ExprEvalScan(const ExprOperation& op, LVRUTLExprValue* result);
// substr(s, n, p): at most p bytes from position n; negative n and p count as 0.
bool ExprEvalSubstr(const ExprOperation& op, LVRUTLExprValue* result);
// parse(s, t, n): field n of s cut at t by SplitString, the empty string when there is none.
bool ExprEvalParse(const ExprOperation& op, LVRUTLExprValue* result);
// char(n): the one-byte string of n's low 8 bits.
bool ExprEvalChar(const ExprOperation& op, LVRUTLExprValue* result);
// ichar(s): the first byte of s read as signed, 0 for the empty string.
bool ExprEvalIchar(const ExprOperation& op, LVRUTLExprValue* result);
// trim, triml, trimr: s without spaces and tabs at both ends, the front or the back.
bool ExprEvalTrim(const ExprOperation& op, LVRUTLExprValue* result);

}  // namespace lvrutl::internal
