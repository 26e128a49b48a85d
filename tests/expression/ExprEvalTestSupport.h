// What the evaluator's tests share besides the test host: terse tree builders, a tree owner that
// releases through the host's hooks and a one-call evaluation that reads the result back as an
// ExprTestValue. One test, one thread.
#pragma once

#include "ExprTestHost.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace exprtest {

// Builders: each returns a new node that the tree it joins owns.
LVRUTL_EXPR* Int(int v);
LVRUTL_EXPR* Num(double v);
LVRUTL_EXPR* Text(const char* s);
// A variable with a literal name.
LVRUTL_EXPR* Var(const char* name);
// A variable whose name is the value of name.
LVRUTL_EXPR* VarOf(LVRUTL_EXPR* name);
LVRUTL_EXPR* Node(LVRUTL_EXPR_OP op, std::initializer_list<LVRUTL_EXPR*> children = {});
// A node of a code that the enumeration does not name (82, 110, ...).
LVRUTL_EXPR* RawNode(int code, std::initializer_list<LVRUTL_EXPR*> children = {});
LVRUTL_EXPR* Ext(const char* name, std::initializer_list<LVRUTL_EXPR*> args = {});
LVRUTL_EXPR* Product(const char* name, std::initializer_list<LVRUTL_EXPR*> args = {});
// count negate nodes over node, which makes a tree count levels deeper than node.
LVRUTL_EXPR* NegateOver(int count, LVRUTL_EXPR* node);

// Owns a tree; releases it with the host's hooks and context, as hosts must.
class Tree {
public:
    Tree(ExprTestHost& host, LVRUTL_EXPR* root) : host_(host), root_(root) {}
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    LVRUTL_EXPR* get() const { return root_; }

private:
    ExprTestHost& host_;
    LVRUTL_EXPR* root_;
};

// Idle records on a chain.
std::size_t ChainLength(LVRUTLExprValue* chain);

// The value a record holds, null for UNSET and NULL alike (compare the type for those).
ExprTestValue ValueOf(LVRUTLExprValue* v);

struct Evaluated {
    bool ok;
    LVRUTL_EXPR_TYPE type;  // the type output of ExprEval
    ExprTestValue value;
};

// Value mode into a record fresh from chain (type unset), which goes back to chain afterwards.
Evaluated Evaluate(ExprTestHost& host, LVRUTL_EXPR* tree, LVRUTLExprValue** chain);

}  // namespace exprtest
