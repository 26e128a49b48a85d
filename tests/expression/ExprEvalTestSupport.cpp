/*
 * Builds expression trees by hand, evaluates them against a test host and reads the results back
 * as plain values. Builder calls nest: each child is hooked into its parent by ExprFunctionAddArg,
 * and the one root left over goes to a Tree, which destroys it with the host's hooks. Evaluate
 * borrows its result record from the caller's chain and puts it back, so one chain can serve many
 * evaluations until the caller cleans it up.
 */
#include "ExprEvalTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace exprtest {
namespace {

using LVR = LVRUTLExpression;

// Children join in list order, so the order in the braces is the operand order. The node owns them
// afterwards, so a child must not go into a second list.
LVRUTL_EXPR* WithChildren(LVRUTL_EXPR* node, std::initializer_list<LVRUTL_EXPR*> children) {
    for (LVRUTL_EXPR* child : children)
        LVR::ExprFunctionAddArg(node, child);
    return node;
}

}  // namespace

LVRUTL_EXPR* Int(int v) {
    return LVR::ExprInteger(v);
}

LVRUTL_EXPR* Num(double v) {
    return LVR::ExprNumber(v);
}

LVRUTL_EXPR* Text(const char* s) {
    return LVR::ExprStringCStr(s);
}

LVRUTL_EXPR* Var(const char* name) {
    return LVR::ExprVar(LVR::ExprStringCStr(name));
}

LVRUTL_EXPR* VarOf(LVRUTL_EXPR* name) {
    return LVR::ExprVar(name);
}

LVRUTL_EXPR* Node(LVRUTL_EXPR_OP op, std::initializer_list<LVRUTL_EXPR*> children) {
    return WithChildren(LVR::ExprInternalFunction(op), children);
}

// The cast is unchecked on purpose of use: a code without an enumerator reaches
// ExprInternalFunction as it is.
LVRUTL_EXPR* RawNode(int code, std::initializer_list<LVRUTL_EXPR*> children) {
    return Node(static_cast<LVRUTL_EXPR_OP>(code), children);
}

LVRUTL_EXPR* Ext(const char* name, std::initializer_list<LVRUTL_EXPR*> args) {
    ZURUnicodeString text(name);
    return WithChildren(LVR::ExprExternalFunction(&text), args);
}

// No builder makes product calls (the parser does); the name is a heap copy as ExprDestroy
// expects.
LVRUTL_EXPR* Product(const char* name, std::initializer_list<LVRUTL_EXPR*> args) {
    LVRUTL_EXPR* node = LVR::ExprInternalFunction(LVRUTL_OP_PRODUCT_CALL);
    // One byte more than strlen, for the terminator that strcpy writes.
    node->value.name = static_cast<char*>(std::malloc(std::strlen(name) + 1));
    std::strcpy(node->value.name, name);
    return WithChildren(node, args);
}

// Each round wraps the result of the one before, so node ends up innermost; a count of 0 returns
// node itself.
LVRUTL_EXPR* NegateOver(int count, LVRUTL_EXPR* node) {
    for (int i = 0; i < count; ++i)
        node = LVR::ExprUnary(LVRUTL_OP_NEGATE, node);
    return node;
}

Tree::~Tree() {
    LVR::ExprDestroy(host_.hooks(), host_.ctx(), root_);
}

std::size_t ChainLength(LVRUTLExprValue* chain) {
    std::size_t length = 0;
    for (LVRUTLExprValue* v = chain; v != nullptr; v = v->payload.next)
        ++length;
    return length;
}

// Text is copied into a std::string, so the value outlives the record it came from.
ExprTestValue ValueOf(LVRUTLExprValue* v) {
    switch (LVR::ExprValueType(v)) {
        case LVRUTL_TYPE_BOOL:
            return LVR::ExprValueBool(v);
        case LVRUTL_TYPE_INT:
            return LVR::ExprValueInt(v);
        case LVRUTL_TYPE_REAL:
            return LVR::ExprValueReal(v);
        case LVRUTL_TYPE_STRING:
            return std::string(LVR::ExprValueString(v).ConvertToChar());
        default:
            return std::monostate();
    }
}

Evaluated Evaluate(ExprTestHost& host, LVRUTL_EXPR* tree, LVRUTLExprValue** chain) {
    LVRUTLExprValue* result = LVR::ExprValueNew(chain);
    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    const bool ok = LVR::ExprEval(host.hooks(), host.ctx(), tree, result, &type, chain);
    if (ok) {
        EXPECT_EQ(type, LVR::ExprValueType(result)) << "the type output follows the result";
    }
    // The record must be read before ExprValueDelete hands it back to the chain. This also happens
    // after a failure, so value then shows what the evaluation left there.
    Evaluated evaluated{ok, type, ValueOf(result)};
    LVR::ExprValueDelete(result, chain);
    return evaluated;
}

}  // namespace exprtest
