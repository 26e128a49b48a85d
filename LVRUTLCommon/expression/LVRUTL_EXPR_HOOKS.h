// LVRUTL_EXPR_HOOKS: the host's callbacks for variables and external functions, passed with the
// host's context pointer to every parse, evaluation and ExprDestroy. The record belongs to the
// host; the library never keeps it nor writes to it, and calls a hook only on the thread of the
// library call in progress. A null pointer means the host does not offer that service.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExprValue.h"

class ZURUnicodeString;
struct LVRUTL_EXPR;

// In every hook ctx is the context of the library call in progress, name a NUL-terminated text
// valid only during the call, and data the address of the node's data word, where the host may
// cache what it resolved and which it releases in the matching cleanup hook. Values returned by
// the Eval hooks must come from LVRUTLExpression's value creators; the library takes them over.
struct LVRUTL_EXPR_HOOKS {
    // Parser: may name be used as a variable? Subscripted names arrive as grade[,], indirect
    // references as the empty text.
    bool (*VariableNameValidate)(void* ctx, const char* name) = nullptr;
    // Parser: is name a host function? When true, stores its argument bounds (-1: no limit).
    bool (*ExternalFunctionNameValidate)(void* ctx, const char* name, int* minArgs,
                                         int* maxArgs) = nullptr;
    // Evaluator: the variable's value as text into result; false when it has none.
    bool (*VariableEvalString)(void* ctx, const char* name, ZURUnicodeString* result) = nullptr;
    // Evaluator: the call's value as text into result; false when it fails.
    bool (*ExternalFunctionEvalString)(void* ctx, LVRUTL_EXPR* node,
                                       ZURUnicodeString* result) = nullptr;
    // Evaluator, type only: the variable's type.
    LVRUTL_EXPR_TYPE (*VariableType)(void* ctx, const char* name, void** data) = nullptr;
    // Evaluator: the variable's value taken from chain, or null when it has none. data is null
    // for a computed name.
    LVRUTLExprValue* (*VariableEval)(void* ctx, const char* name, void** data,
                                     LVRUTLExprValue** chain) = nullptr;
    // ExprDestroy: a variable node with a literal name is about to be released.
    void (*VariableCleanup)(void* ctx, const char* name, void** data) = nullptr;
    // Evaluator, type only: the call's type.
    LVRUTL_EXPR_TYPE (*ExternalFunctionType)(void* ctx, LVRUTL_EXPR* node, void** data) = nullptr;
    // Evaluator: the call's value, or null when it fails. The host evaluates the arguments.
    LVRUTLExprValue* (*ExternalFunctionEval)(void* ctx, LVRUTL_EXPR* node, void** data) = nullptr;
    // ExprDestroy: an external call node is about to be released, its arguments still in place.
    void (*ExternalFunctionCleanup)(void* ctx, LVRUTL_EXPR* node, void** data) = nullptr;
    // Parser: report every ^ read as bitwise exclusive or.
    bool WarnBitXorCaret = false;
};
