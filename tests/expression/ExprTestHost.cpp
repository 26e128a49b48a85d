/*
 * Serves an expression library from the maps of one test object. Hooks reach the library through
 * the record filled by the constructor or, for product functions, through a separate registration,
 * and each one counts its call before doing anything else. Lookups that find a name go through the
 * helpers at the top, which turn the stored value into a library value, a type or text; an unknown
 * name gives false, null or the unset type. Type and Eval hooks hang a counted data word on the
 * node and cleanup hooks take it off, so trees must be destroyed while the host still lives.
 */
#include "ExprTestHost.h"

#include <algorithm>

namespace {

using LVR = LVRUTLExpression;

// The case numbers are positions in the ExprTestValue variant (bool is 1, std::string is 4), so
// reordering its alternatives silently changes the reported types. std::monostate has index 0 and
// falls to the default.
LVRUTL_EXPR_TYPE TypeOf(const ExprTestValue& value) {
    switch (value.index()) {
        case 1:
            return LVRUTL_TYPE_BOOL;
        case 2:
            return LVRUTL_TYPE_INT;
        case 3:
            return LVRUTL_TYPE_REAL;
        case 4:
            return LVRUTL_TYPE_STRING;
        default:
            return LVRUTL_TYPE_NULL;
    }
}

LVRUTLExprValue* NewValue(const ExprTestValue& value, LVRUTLExprValue** chain) {
    if (const bool* b = std::get_if<bool>(&value))
        return LVR::ExprValueNewBool(*b, chain);
    if (const int* i = std::get_if<int>(&value))
        return LVR::ExprValueNewInt(*i, chain);
    if (const double* r = std::get_if<double>(&value))
        return LVR::ExprValueNewReal(*r, chain);
    if (const std::string* s = std::get_if<std::string>(&value)) {
        // Only the pointer is passed on, so a string with an embedded zero byte is cut there.
        return LVR::ExprValueNewString(ZURUnicodeString(s->c_str()), chain);
    }
    return LVR::ExprValueNewNull(chain);
}

// Converts through a temporary library value on a chain of its own. The text is taken out before
// the value is deleted, and the chain is cleaned last because the delete still needs it.
ZURUnicodeString TextOf(const ExprTestValue& value) {
    LVRUTLExprValue* chain = nullptr;
    LVRUTLExprValue* v = NewValue(value, &chain);
    ZURUnicodeString text = LVR::ExprValueString(v);
    LVR::ExprValueDelete(v, &chain);
    LVR::ExprCleanup(&chain);
    return text;
}

// "name(code,code,...)" with the codes of the call's children; a null child reads as "-".
std::string DescribeCall(const char* kind, LVRUTL_EXPR* node) {
    std::string text = std::string(kind) + " " + LVR::ExprExternalFunctionName(node) + "(";
    for (unsigned long long i = 0; i < LVR::ExprExternalFunctionNoArgs(node); ++i) {
        if (i > 0)
            text += ",";
        LVRUTL_EXPR* child = LVR::ExprExternalFunctionGetArg(node, i);
        // Reads the child itself, so the children must still be alive when a call is described.
        text += child != nullptr ? std::to_string(child->op) : "-";
    }
    return text + ")";
}

// The result points into the map: it stays valid while other entries are added, but not once its
// own entry is erased. A null name is not allowed, since the lookup builds a std::string from it.
const ExprTestHost::Function* Find(const std::map<std::string, ExprTestHost::Function>& table,
                                   const char* name) {
    auto found = table.find(name);
    return found != table.end() ? &found->second : nullptr;
}

}  // namespace

// The hooks, as static functions with access to the host behind ctx.
struct ExprTestHostHooks {
    // The cast is unchecked, so the context has to be exactly what ctx() returned.
    static ExprTestHost& Host(void* ctx) { return *static_cast<ExprTestHost*>(ctx); }

    // Marks a node's data word the way a real host caches what it resolved.
    static void Attach(ExprTestHost& host, void** data) {
        // A word that is already set is left alone. When a node goes through its Type hook and
        // then its Eval hook, the second call changes nothing and liveDataWords rises by one, not
        // two.
        if (data == nullptr || *data != nullptr)
            return;
        *data = new int(0);
        ++host.liveDataWords;
    }

    static void Release(ExprTestHost& host, void** data) {
        // A node that was never resolved has no word and must not lower the count. Resetting the
        // pointer after the delete makes a repeated release harmless for the same reason.
        if (data == nullptr || *data == nullptr)
            return;
        delete static_cast<int*>(*data);
        *data = nullptr;
        --host.liveDataWords;
    }

    static const ExprTestValue* Variable(ExprTestHost& host, const char* name) {
        auto found = host.variables.find(name);
        return found != host.variables.end() ? &found->second : nullptr;
    }

    // On an unknown function both bounds keep whatever the caller had in them.
    static bool BoundsOf(const ExprTestHost::Function* fn, int* minArgs, int* maxArgs) {
        if (fn == nullptr)
            return false;
        *minArgs = fn->minArgs;
        *maxArgs = fn->maxArgs;
        return true;
    }

    // An empty optional stands for both an unknown name and a function that refuses to give a
    // value, and the callers fail on either. A std::monostate inside the optional is different: it
    // is a successful null result.
    static std::optional<ExprTestValue> Call(
        ExprTestHost& host, const std::map<std::string, ExprTestHost::Function>& table,
        LVRUTL_EXPR* node) {
        const ExprTestHost::Function* fn = Find(table, LVR::ExprExternalFunctionName(node));
        if (fn == nullptr)
            return std::nullopt;
        return fn->eval(host, node);
    }

    static bool VariableNameValidate(void* ctx, const char* name) {
        ExprTestHost& host = Host(ctx);
        ++host.counts.variableNameValidate;
        // Recorded before the verdict, so rejected names appear in the list as well.
        host.validatedVariableNames.emplace_back(name);
        const std::vector<std::string>& extra = host.extraVariableNames;
        return host.acceptAllVariableNames || Variable(host, name) != nullptr ||
               std::find(extra.begin(), extra.end(), name) != extra.end();
    }

    static bool ExternalFunctionNameValidate(void* ctx, const char* name, int* minArgs,
                                             int* maxArgs) {
        ExprTestHost& host = Host(ctx);
        ++host.counts.externalFunctionNameValidate;
        // Looks only at the host's own functions; product functions have their own validation hook
        // and map.
        return BoundsOf(Find(host.functions, name), minArgs, maxArgs);
    }

    // This hook gets no data slot, so evaluation through it attaches no data word. An unknown name
    // returns false and leaves the result untouched.
    static bool VariableEvalString(void* ctx, const char* name, ZURUnicodeString* result) {
        ExprTestHost& host = Host(ctx);
        ++host.counts.variableEvalString;
        const ExprTestValue* value = Variable(host, name);
        if (value == nullptr)
            return false;
        *result = TextOf(*value);
        return true;
    }

    static bool ExternalFunctionEvalString(void* ctx, LVRUTL_EXPR* node, ZURUnicodeString* result) {
        ExprTestHost& host = Host(ctx);
        ++host.counts.externalFunctionEvalString;
        const std::optional<ExprTestValue> value = Call(host, host.functions, node);
        if (!value)
            return false;
        *result = TextOf(*value);
        return true;
    }

    static LVRUTL_EXPR_TYPE VariableType(void* ctx, const char* name, void** data) {
        ExprTestHost& host = Host(ctx);
        ++host.counts.variableType;
        const ExprTestValue* value = Variable(host, name);
        // Unset means that the name is unknown. A defined variable that holds std::monostate
        // reports the null type instead.
        if (value == nullptr)
            return LVRUTL_TYPE_UNSET;
        Attach(host, data);
        return TypeOf(*value);
    }

    static LVRUTLExprValue* VariableEval(void* ctx, const char* name, void** data,
                                         LVRUTLExprValue** chain) {
        ExprTestHost& host = Host(ctx);
        ++host.counts.variableEval;
        const ExprTestValue* value = Variable(host, name);
        if (value == nullptr)
            return nullptr;
        Attach(host, data);
        // The value comes from the chain the caller passed in, unlike the call hooks below, which
        // have no such parameter.
        return NewValue(*value, chain);
    }

    static void VariableCleanup(void* ctx, const char* name, void** data) {
        ExprTestHost& host = Host(ctx);
        ++host.counts.variableCleanup;
        host.cleanups.push_back(std::string("var ") + name);
        Release(host, data);
    }

    static LVRUTL_EXPR_TYPE ExternalFunctionType(void* ctx, LVRUTL_EXPR* node, void** data) {
        ExprTestHost& host = Host(ctx);
        ++host.counts.externalFunctionType;
        const ExprTestHost::Function* fn =
            Find(host.functions, LVR::ExprExternalFunctionName(node));
        if (fn == nullptr)
            return LVRUTL_TYPE_UNSET;
        Attach(host, data);
        // The declared type is returned without running eval, so a test can declare a type that
        // differs from the value the function produces.
        return fn->type;
    }

    static LVRUTLExprValue* ExternalFunctionEval(void* ctx, LVRUTL_EXPR* node, void** data) {
        ExprTestHost& host = Host(ctx);
        ++host.counts.externalFunctionEval;
        const std::optional<ExprTestValue> value = Call(host, host.functions, node);
        if (!value)
            return nullptr;
        // Reached only when the call gave a value, so a failed call leaves the node without a data
        // word.
        Attach(host, data);
        // Taken from the host's chain, which is cleaned in the destructor; it therefore has to
        // outlast the use of these values.
        return NewValue(*value, &host.chain_);
    }

    static void ExternalFunctionCleanup(void* ctx, LVRUTL_EXPR* node, void** data) {
        ExprTestHost& host = Host(ctx);
        ++host.counts.externalFunctionCleanup;
        host.cleanups.push_back(DescribeCall("ext", node));
        Release(host, data);
    }

    // The hooks record passed along is ignored. The host is found through the context alone, which
    // is why a foreign context must not reach the product hooks.
    static bool ProductNameValidate(void* ctx, LVRUTL_EXPR_HOOKS*, const char* name, int* minArgs,
                                    int* maxArgs) {
        ExprTestHost& host = Host(ctx);
        ++host.counts.productNameValidate;
        return BoundsOf(Find(host.productFunctions, name), minArgs, maxArgs);
    }

    static LVRUTL_EXPR_TYPE ProductType(void* ctx, LVRUTL_EXPR_HOOKS*, LVRUTL_EXPR* node,
                                        void** data) {
        ExprTestHost& host = Host(ctx);
        ++host.counts.productType;
        const ExprTestHost::Function* fn =
            Find(host.productFunctions, LVR::ExprExternalFunctionName(node));
        if (fn == nullptr)
            return LVRUTL_TYPE_UNSET;
        Attach(host, data);
        return fn->type;
    }

    static LVRUTLExprValue* ProductEval(void* ctx, LVRUTL_EXPR_HOOKS*, LVRUTL_EXPR* node,
                                        void** data) {
        ExprTestHost& host = Host(ctx);
        ++host.counts.productEval;
        const std::optional<ExprTestValue> value = Call(host, host.productFunctions, node);
        if (!value)
            return nullptr;
        Attach(host, data);
        return NewValue(*value, &host.chain_);
    }

    static void ProductCleanup(void* ctx, LVRUTL_EXPR_HOOKS*, LVRUTL_EXPR* node, void** data) {
        ExprTestHost& host = Host(ctx);
        ++host.counts.productCleanup;
        host.cleanups.push_back(DescribeCall("product", node));
        Release(host, data);
    }
};

ExprTestHost::ExprTestHost() {
    hooks_.VariableNameValidate = &ExprTestHostHooks::VariableNameValidate;
    hooks_.ExternalFunctionNameValidate = &ExprTestHostHooks::ExternalFunctionNameValidate;
    hooks_.VariableType = &ExprTestHostHooks::VariableType;
    hooks_.VariableEval = &ExprTestHostHooks::VariableEval;
    hooks_.VariableCleanup = &ExprTestHostHooks::VariableCleanup;
    hooks_.ExternalFunctionType = &ExprTestHostHooks::ExternalFunctionType;
    hooks_.ExternalFunctionEval = &ExprTestHostHooks::ExternalFunctionEval;
    hooks_.ExternalFunctionCleanup = &ExprTestHostHooks::ExternalFunctionCleanup;

    // The fields follow the order of Function: least arguments, most arguments, type, eval.
    functions["answer"] = {0, 0, LVRUTL_TYPE_INT,
                           [](ExprTestHost&, LVRUTL_EXPR*) { return ExprTestValue(42); }};
    functions["nargs"] = {
        0, -1, LVRUTL_TYPE_INT, [](ExprTestHost&, LVRUTL_EXPR* node) {
            // Counts the argument nodes without evaluating them: nargs(x, y) gives 2 even if x is
            // not defined in the host.
            return ExprTestValue(static_cast<int>(LVR::ExprExternalFunctionNoArgs(node)));
        }};
}

// Cleans the chain behind the call results. Data words still attached to nodes are not released
// here; that happens only through the cleanup hooks.
ExprTestHost::~ExprTestHost() {
    LVR::ExprCleanup(&chain_);
}

// Adds the two hooks to the record and leaves the others in place. There is no way back, so a test
// needing both modes must evaluate without them first.
void ExprTestHost::UseStringHooks() {
    hooks_.VariableEvalString = &ExprTestHostHooks::VariableEvalString;
    hooks_.ExternalFunctionEvalString = &ExprTestHostHooks::ExternalFunctionEvalString;
}

ExprTestHost::ScopedProductFunctions::ScopedProductFunctions() {
    // Only static functions are registered and no host is remembered; each call picks its host
    // from its context.
    LVRUTLExpression().ExprRegisterProductFunctions(
        &ExprTestHostHooks::ProductNameValidate, &ExprTestHostHooks::ProductType,
        &ExprTestHostHooks::ProductEval, &ExprTestHostHooks::ProductCleanup);
}

ExprTestHost::ScopedProductFunctions::~ScopedProductFunctions() {
    // Clears the registration instead of restoring an earlier one, so scopes must not be nested:
    // the end of the inner one would also switch off the outer.
    LVRUTLExpression().ExprRegisterProductFunctions(nullptr, nullptr, nullptr, nullptr);
}
