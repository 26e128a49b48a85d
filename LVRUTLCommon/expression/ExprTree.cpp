#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "LVRUTLCommon/text/LVRUTLCStringFunctions.h"

#include <cstddef>
#include <vector>

namespace {

LVRUTL_EXPR* NewNode(LVRUTL_EXPR_OP op) {
    LVRUTL_EXPR* node = new LVRUTL_EXPR();
    node->op = op;
    return node;
}

bool IsCall(const LVRUTL_EXPR& node) {
    return node.op == LVRUTL_OP_EXTERNAL_CALL || node.op == LVRUTL_OP_PRODUCT_CALL;
}

// A variable's name is literal when its child is a string literal; only then does the host get a
// cleanup call, because a computed name may differ from one evaluation to the next.
const char* LiteralVariableName(const LVRUTL_EXPR& var) {
    if (var.args.empty())
        return nullptr;
    return LVRUTLExpression::ExprSimpleString(var.args.front());
}

// Lets the host release what it attached to node, while the node still has its name and children.
void RunCleanupHook(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node) {
    switch (node->op) {
        case LVRUTL_OP_EXTERNAL_CALL:
            if (hooks != nullptr && hooks->ExternalFunctionCleanup != nullptr) {
                hooks->ExternalFunctionCleanup(ctx, node, &node->data);
            }
            return;
        case LVRUTL_OP_PRODUCT_CALL:
            if (LVRUTLExpression::ProductFunctionCleanup != nullptr) {
                LVRUTLExpression::ProductFunctionCleanup(ctx, hooks, node, &node->data);
            }
            return;
        case LVRUTL_OP_VAR: {
            const char* name = LiteralVariableName(*node);
            if (name != nullptr && hooks != nullptr && hooks->VariableCleanup != nullptr) {
                hooks->VariableCleanup(ctx, name, &node->data);
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace

LVRUTL_EXPR::LVRUTL_EXPR() : op(LVRUTL_OP_EXTERNAL_CALL), data(nullptr), value{} {}

LVRUTL_EXPR::LVRUTL_EXPR(const LVRUTL_EXPR& other)
    : op(other.op), data(nullptr), value(other.value) {
    if (op == LVRUTL_OP_STRING_LITERAL && value.string != nullptr) {
        value.string = new ZURUnicodeString(*value.string);
    }
}

LVRUTL_EXPR& LVRUTL_EXPR::operator=(const LVRUTL_EXPR& other) {
    if (this == &other)
        return *this;
    ZURUnicodeString* ownString = op == LVRUTL_OP_STRING_LITERAL ? value.string : nullptr;
    op = other.op;
    args = other.args;
    data = other.data;
    value = other.value;
    if (op == LVRUTL_OP_STRING_LITERAL && value.string != nullptr) {
        value.string = new ZURUnicodeString(*value.string);
    }
    delete ownString;
    return *this;
}

LVRUTL_EXPR::~LVRUTL_EXPR() {
    if (op == LVRUTL_OP_STRING_LITERAL && value.string != nullptr) {
        delete value.string;
        op = LVRUTL_OP_EXTERNAL_CALL;
        value.string = nullptr;
    }
}

LVRUTL_EXPR* LVRUTLExpression::ExprNumber(double v) {
    LVRUTL_EXPR* node = NewNode(LVRUTL_OP_NUMBER_LITERAL);
    node->value.real = v;
    return node;
}

LVRUTL_EXPR* LVRUTLExpression::ExprInteger(int v) {
    LVRUTL_EXPR* node = NewNode(LVRUTL_OP_INTEGER_LITERAL);
    node->value.integer = v;
    return node;
}

LVRUTL_EXPR* LVRUTLExpression::ExprString(const ZURUnicodeString& s) {
    LVRUTL_EXPR* node = NewNode(LVRUTL_OP_STRING_LITERAL);
    node->value.string = new ZURUnicodeString(s);
    return node;
}

LVRUTL_EXPR* LVRUTLExpression::ExprStringCStr(const char* s) {
    return ExprString(ZURUnicodeString(s));
}

LVRUTL_EXPR* LVRUTLExpression::ExprUnary(LVRUTL_EXPR_OP op, LVRUTL_EXPR* child) {
    LVRUTL_EXPR* node = NewNode(op);
    node->args = {child};
    return node;
}

LVRUTL_EXPR* LVRUTLExpression::ExprBinary(LVRUTL_EXPR_OP op, LVRUTL_EXPR* left,
                                          LVRUTL_EXPR* right) {
    LVRUTL_EXPR* node = NewNode(op);
    node->args = {left, right};
    return node;
}

LVRUTL_EXPR* LVRUTLExpression::ExpreIIF(LVRUTL_EXPR* cond, LVRUTL_EXPR* then,
                                        LVRUTL_EXPR* otherwise) {
    LVRUTL_EXPR* node = NewNode(LVRUTL_OP_IFEXPR);
    node->args = {cond, then, otherwise};
    return node;
}

LVRUTL_EXPR* LVRUTLExpression::ExprVar(LVRUTL_EXPR* name) {
    return ExprUnary(LVRUTL_OP_VAR, name);
}

LVRUTL_EXPR* LVRUTLExpression::ExprInternalFunction(LVRUTL_EXPR_OP op) {
    return NewNode(op);
}

LVRUTL_EXPR* LVRUTLExpression::ExprExternalFunction(ZURUnicodeString* name) {
    if (name == nullptr)
        return nullptr;
    LVRUTL_EXPR* node = NewNode(LVRUTL_OP_EXTERNAL_CALL);
    node->value.name = LVRUTLCStringFunctions::CStringDup(name->ConvertToChar());
    return node;
}

void LVRUTLExpression::ExprFunctionAddArg(LVRUTL_EXPR* fn, LVRUTL_EXPR* arg) {
    if (fn == nullptr)
        return;
    fn->args.push_back(arg);
}

unsigned long long LVRUTLExpression::ExprNoArgs(LVRUTL_EXPR* n) {
    return n != nullptr ? n->args.size() : 0;
}

LVRUTL_EXPR* LVRUTLExpression::ExprGetArg(LVRUTL_EXPR* n, unsigned long long i) {
    if (n == nullptr || i >= n->args.size())
        return nullptr;
    return n->args[static_cast<std::size_t>(i)];
}

unsigned long long LVRUTLExpression::ExprExternalFunctionNoArgs(LVRUTL_EXPR* n) {
    return ExprNoArgs(n);
}

LVRUTL_EXPR* LVRUTLExpression::ExprExternalFunctionGetArg(LVRUTL_EXPR* n, unsigned long long i) {
    return ExprGetArg(n, i);
}

const char* LVRUTLExpression::ExprExternalFunctionName(LVRUTL_EXPR* n) {
    return n != nullptr ? n->value.name : nullptr;
}

const char* LVRUTLExpression::ExprSimpleString(LVRUTL_EXPR* n) {
    if (n == nullptr || n->op != LVRUTL_OP_STRING_LITERAL || n->value.string == nullptr) {
        return nullptr;
    }
    return n->value.string->ConvertToChar();
}

// Walks the tree with an explicit stack, in the order a recursive walk would take (a node's hook
// before its children's, children first to last), so that no depth of tree can exhaust the
// machine stack. A node is released as soon as its children are on the stack. Children of
// literals are released too, should a host have added any: a node owns whatever it holds.
void LVRUTLExpression::ExprDestroy(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node) {
    std::vector<LVRUTL_EXPR*> pending;
    pending.push_back(node);
    while (!pending.empty()) {
        LVRUTL_EXPR* current = pending.back();
        pending.pop_back();
        if (current == nullptr)
            continue;
        RunCleanupHook(hooks, ctx, current);
        if (IsCall(*current))
            LVRUTLCStringFunctions::CStringFree(&current->value.name);
        pending.insert(pending.end(), current->args.rbegin(), current->args.rend());
        delete current;
    }
}
