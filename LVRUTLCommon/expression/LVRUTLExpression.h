// LVRUTLExpression: the expression language's operations, all static but the product-function
// registration: building, reading and releasing trees, parsing text into trees, dumping them back
// to text, evaluating them, and the typed values with their cleanup chain. The caller owns every
// tree and value it receives (release them with ExprDestroy and ExprValueDelete/ExprCleanup).
// Distinct trees and chains may be used on different threads; the product-function pointers are
// process-wide and must be registered before other threads start.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/expression/LVRUTLExprValue.h"
#include "LVRUTLCommon/expression/LVRUTLExpressionParse.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR_HOOKS.h"
#include "LVRUTLCommon/platform/ZURListValZURUnicodeString.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRUTLExpression {
public:
    LVRUTLExpression() = default;
    LVRUTLExpression& operator=(const LVRUTLExpression&) { return *this; }
    LVRUTLExpression& operator=(LVRUTLExpression&&) noexcept { return *this; }

    // --- Tree builders. Each returns one new node with null data, owned by the caller; the
    // children passed in (null ones included) become the new node's. No builder checks that the
    // code fits the number of children.
    static LVRUTL_EXPR* ExprNumber(double v);
    static LVRUTL_EXPR* ExprInteger(int v);
    // A string literal owning a copy of s.
    static LVRUTL_EXPR* ExprString(const ZURUnicodeString& s);
    // A string literal owning a string made from the byte text s (null gives the empty text).
    static LVRUTL_EXPR* ExprStringCStr(const char* s);
    static LVRUTL_EXPR* ExprUnary(LVRUTL_EXPR_OP op, LVRUTL_EXPR* child);
    static LVRUTL_EXPR* ExprBinary(LVRUTL_EXPR_OP op, LVRUTL_EXPR* left, LVRUTL_EXPR* right);
    // The conditional (code 36) over its three operands.
    static LVRUTL_EXPR* ExpreIIF(LVRUTL_EXPR* cond, LVRUTL_EXPR* then, LVRUTL_EXPR* otherwise);
    // A variable reference whose name is the value of name.
    static LVRUTL_EXPR* ExprVar(LVRUTL_EXPR* name);
    // A call node of code op without arguments; add them with ExprFunctionAddArg.
    static LVRUTL_EXPR* ExprInternalFunction(LVRUTL_EXPR_OP op);
    // An external call storing its own copy of name's text; null for a null name. The caller
    // keeps name.
    static LVRUTL_EXPR* ExprExternalFunction(ZURUnicodeString* name);
    // Appends arg (null included) to fn's arguments and hands it to fn; nothing for a null fn.
    static void ExprFunctionAddArg(LVRUTL_EXPR* fn, LVRUTL_EXPR* arg);

    // --- Tree accessors. All accept a null node.
    // Number of children; 0 for a null node.
    static unsigned long long ExprNoArgs(LVRUTL_EXPR* n);
    // Child i counted from 0; null for a null node and for an i not below ExprNoArgs(n).
    static LVRUTL_EXPR* ExprGetArg(LVRUTL_EXPR* n, unsigned long long i);
    // The same two under the names that external-function hooks use.
    static unsigned long long ExprExternalFunctionNoArgs(LVRUTL_EXPR* n);
    static LVRUTL_EXPR* ExprExternalFunctionGetArg(LVRUTL_EXPR* n, unsigned long long i);
    // The stored function name of an external or product call; null for a null node. The code
    // is not tested: on other nodes the result is meaningless.
    static const char* ExprExternalFunctionName(LVRUTL_EXPR* n);
    // A string literal's text, valid while the node lives; null for any other node.
    static const char* ExprSimpleString(LVRUTL_EXPR* n);

    // --- Internal-function table.
    // Looks name up without regard to ASCII case. First stores code 0 and bounds -1, -1 (through
    // the non-null outputs); on a match stores the row's code and argument bounds (-1: no limit)
    // and returns true. A null name matches nothing.
    static bool ExprInternalFunctionNameValidate(const char* name, LVRUTL_EXPR_OP* op, int* minArgs,
                                                 int* maxArgs);

    // --- Releasing trees.
    // Releases node and its whole subtree, however deep. Before a node's children go, the
    // host's cleanup hook for it runs (external calls, product calls, variables with a literal
    // name), so a parent's cleanup precedes its children's. hooks and ctx may be null.
    static void ExprDestroy(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node);

    // --- Values and the cleanup chain. chain points at the caller's chain variable (initially
    // null) and is never null itself. The creators reuse the most recently released record of
    // the chain, or allocate one; the record is the caller's until ExprValueDelete.
    static LVRUTLExprValue* ExprValueNew(LVRUTLExprValue** chain);
    static LVRUTLExprValue* ExprValueNewNull(LVRUTLExprValue** chain);
    static LVRUTLExprValue* ExprValueNewBool(bool b, LVRUTLExprValue** chain);
    static LVRUTLExprValue* ExprValueNewInt(int i, LVRUTLExprValue** chain);
    static LVRUTLExprValue* ExprValueNewReal(double r, LVRUTLExprValue** chain);
    static LVRUTLExprValue* ExprValueNewString(const ZURUnicodeString& s, LVRUTLExprValue** chain);
    // Empties v (UNSET, string released) and pushes it onto the chain; nothing for a null v. v
    // must not be handed back twice.
    static void ExprValueDelete(LVRUTLExprValue* v, LVRUTLExprValue** chain);
    // Frees every record on the chain and leaves the chain variable null; also frees the few
    // released strings the calling thread keeps for reuse by later string values.
    static void ExprCleanup(LVRUTLExprValue** chain);

    // --- Value setters. Nothing happens for a null v; a string held before is released when
    // the type changes.
    static void ExprValueSetNull(LVRUTLExprValue* v);
    static void ExprValueSetBool(LVRUTLExprValue* v, bool b);
    static void ExprValueSetInt(LVRUTLExprValue* v, int i);
    static void ExprValueSetReal(LVRUTLExprValue* v, double r);
    // A STRING keeps its string object and takes the text of s; any other v gets a copy of s.
    static void ExprValueSetString(LVRUTLExprValue* v, const ZURUnicodeString& s);
    // Makes v a copy of src, a string getting its own text. Nothing for a null v or src, or for
    // a src whose type is not one of LVRUTL_EXPR_TYPE.
    static void ExprValueSetValue(LVRUTLExprValue* v, LVRUTLExprValue* src);

    // --- Value getters: conversions that never fail; a null record reads as NULL.
    static LVRUTL_EXPR_TYPE ExprValueType(LVRUTLExprValue* v);
    // True for a null record, UNSET and NULL.
    static bool ExprValueIsNull(LVRUTLExprValue* v);
    // A text is false when empty or "false" in any letter case, true otherwise.
    static bool ExprValueBool(LVRUTLExprValue* v);
    // A real is truncated toward zero; one outside the 32-bit range, or a NaN, gives
    // -2147483648. A text reads as atoi does, saturating at the 32-bit bounds.
    static int ExprValueInt(LVRUTLExprValue* v);
    // A text reads as atof does (C locale).
    static double ExprValueReal(LVRUTLExprValue* v);
    // A new string: "true"/"false", "%d", "%.16g", or a copy of the text; empty for null.
    static ZURUnicodeString ExprValueString(LVRUTLExprValue* v);
    // True when v is a number, a boolean or a text that is one number with optional blanks
    // around it (the empty text counts as 0); *r receives the number, 0.0 when false.
    static bool ExprEvalIsReal(LVRUTLExprValue* v, double* r);

    // --- Parsing. Every parse function has one shape: hooks and ctx are the host's (hooks may be
    // null); pp is the cursor; *out is set to null first and receives the tree (out may be null:
    // the text is then parsed in full, with the same hook calls and reports, building nothing).
    // LVRUTL_PARSE_OK: parsed, the cursor is past it. LVRUTL_PARSE_NOMATCH: nothing of this kind
    // at the cursor, which is unchanged; nothing reported, *out null. LVRUTL_PARSE_ERROR: a syntax
    // error, reported; *out holds null or a complete tree that the caller destroys with
    // ExprDestroy, and nothing else built on the way survives; the cursor is only a hint. Text
    // nested, or a tree grown, deeper than the library's fixed limits (far beyond real formulas)
    // is such an error, so that hostile text cannot exhaust the stack.
    // True when text holds one whole expression and nothing but blanks after it. Either way
    // *text is left at the first character not consumed, and *tree may hold a tree to destroy
    // (the parsed first part of "x y").
    [[nodiscard]] static bool ExprValidate(LVRUTL_EXPR_HOOKS* hooks, void* ctx, const char** text,
                                           LVRUTL_EXPR** tree);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseExpr(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                       const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseConditional(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                              const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseOr(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                     const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseXor(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                      const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseAnd(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                      const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseBitor(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                        const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseBitAnd(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                         const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseEquality(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                           const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseRelational(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                             const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseShift(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                        const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseAddition(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                           const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseMultiply(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                           const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseExp(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                      const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseUnary(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                        const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParsePrimary(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                          const char** pp, LVRUTL_EXPR** out);
    [[nodiscard]] static LVRUTL_PARSE_STATUS ParseLValue(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                         const char** pp, LVRUTL_EXPR** out);

    // --- Dump: a tree written back as canonical text, operators in function-call form (a + b
    // is add(a,b)), reals as "%16g" and integers as "%ld"; a call without arguments is name(),
    // a code without a name "????" and its number. Parsing the dump gives the same tree back,
    // except that a whole real reads back as an integer and a string's backslash as an escape;
    // the parser's nesting limit is never below its tree-depth limit, so the nested calls of a
    // long chain (1+1+...+1) read back too. Only reads the tree; any depth of tree is fine.
    // A new string holding the dump of node; empty for a null node.
    static ZURUnicodeString ExprDump(LVRUTL_EXPR* node);
    // Appends the dump of node to text; nothing for a null node.
    static void ExprDumpAppend(ZURUnicodeString& text, LVRUTL_EXPR* node);

    // --- Evaluation. chain is the caller's cleanup chain, from which every scratch value comes
    // and to which it returns, on success and on failure. The tree is never changed, except that
    // hooks may fill the data words of variable and call nodes. A tree deeper than the parser
    // accepts (the levels of nested evaluations that hooks start on the same thread counting as
    // deeper levels) fails with a report instead of exhausting the stack.
    // Value mode (result non-null): result receives the value. Type mode (result null): *type
    // receives the type without anything being computed. False on failure, with result null and
    // type null (LVRUTL_TYPE_NULL); false for a null node, which leaves both untouched.
    [[nodiscard]] static bool ExprEval(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                       LVRUTLExprValue* result, LVRUTL_EXPR_TYPE* type,
                                       LVRUTLExprValue** chain);
    // The value in a record taken from the chain, which the caller hands back with
    // ExprValueDelete; null on failure.
    [[nodiscard]] static LVRUTLExprValue* ExprEvalValue(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                        LVRUTL_EXPR* node, LVRUTLExprValue** chain);
    // The type by type mode; LVRUTL_TYPE_UNSET on failure.
    [[nodiscard]] static LVRUTL_EXPR_TYPE ExprEvalType(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                       LVRUTL_EXPR* node, LVRUTLExprValue** chain);
    // The value converted as ExprValueBool / ExprValueInt / ExprValueReal / ExprValueString do;
    // on failure false with out untouched. A null value is a success (false, 0, 0.0, "").
    [[nodiscard]] static bool ExprEvalBool(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                           bool* out, LVRUTLExprValue** chain);
    [[nodiscard]] static bool ExprEvalInt(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                          int* out, LVRUTLExprValue** chain);
    [[nodiscard]] static bool ExprEvalReal(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                           double* out, LVRUTLExprValue** chain);
    [[nodiscard]] static bool ExprEvalString(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node,
                                             ZURUnicodeString& out, LVRUTLExprValue** chain);

    // --- Helpers behind the built-in functions, offered to hosts too.
    // A pseudo-random number in [0, 1), the same kind that frandom() gives: rand() * 2^-31.
    static double Randomf();
    // Appends the fields of text to fields, behind the entries already there. The text is
    // searched for separator from left to right: each occurrence ends a field, and the next
    // field begins one character after the occurrence began, whatever the separator's length
    // (so "a::b" at "::" gives "a" and ":b"). A text without the separator, and any text at an
    // empty separator, is one field; a separator at the end leaves an empty last field; the
    // empty text is one empty field. Returns whether fields is non-empty afterwards, which is
    // always the case since at least one field is appended.
    static bool SplitString(const ZURUnicodeString& text, const ZURUnicodeString& separator,
                            ZURListValZURUnicodeString& fields);

    // --- Product functions: a second family of functions, shared by every host of the
    // process. Each receives the hooks record of the call in progress, so that it can evaluate
    // its arguments with the same variables. Null until registered.
    using ProductNameValidateFn = bool (*)(void* ctx, LVRUTL_EXPR_HOOKS* hooks, const char* name,
                                           int* minArgs, int* maxArgs);
    using ProductTypeFn = LVRUTL_EXPR_TYPE (*)(void* ctx, LVRUTL_EXPR_HOOKS* hooks,
                                               LVRUTL_EXPR* node, void** data);
    using ProductEvalFn = LVRUTLExprValue* (*)(void* ctx, LVRUTL_EXPR_HOOKS* hooks,
                                               LVRUTL_EXPR* node, void** data);
    using ProductCleanupFn = void (*)(void* ctx, LVRUTL_EXPR_HOOKS* hooks, LVRUTL_EXPR* node,
                                      void** data);

    static ProductNameValidateFn ProductFunctionNameValidate;
    static ProductTypeFn ProductFunctionType;
    static ProductEvalFn ProductFunctionEval;
    static ProductCleanupFn ProductFunctionCleanup;

    // Replaces the four product-function pointers; a null pointer switches its service off.
    // Written without a lock: call it before any other thread uses the expression language.
    void ExprRegisterProductFunctions(ProductNameValidateFn nameValidate, ProductTypeFn type,
                                      ProductEvalFn eval, ProductCleanupFn cleanup);
};
