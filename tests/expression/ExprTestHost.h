// ExprTestHost: the small host that the expression tests share. It offers variables held in a
// map and a few external functions through an LVRUTL_EXPR_HOOKS record whose context is the host
// itself, counts every hook call and records the cleanup calls in the order they come. The host
// owns the data words its hooks attach to nodes until the cleanup hooks release them, and the
// chain it takes returned values from. One test, one thread.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A variable's or a function's value; std::monostate is the null value.
using ExprTestValue = std::variant<std::monostate, bool, int, double, std::string>;

class ExprTestHost {
public:
    // A host or product function: argument bounds (-1 for no limit), the type it reports in
    // type-only evaluation, and its value; an empty result makes the call fail.
    struct Function {
        int minArgs;
        int maxArgs;
        LVRUTL_EXPR_TYPE type;
        std::function<std::optional<ExprTestValue>(ExprTestHost& host, LVRUTL_EXPR* node)> eval;
    };

    struct HookCounts {
        int variableNameValidate = 0;
        int externalFunctionNameValidate = 0;
        int variableEvalString = 0;
        int externalFunctionEvalString = 0;
        int variableType = 0;
        int variableEval = 0;
        int variableCleanup = 0;
        int externalFunctionType = 0;
        int externalFunctionEval = 0;
        int externalFunctionCleanup = 0;
        int productNameValidate = 0;
        int productType = 0;
        int productEval = 0;
        int productCleanup = 0;
    };

    // Starts with the external functions answer() (the integer 42) and nargs(...) (the number
    // of its arguments), no variables and no product functions. The hooks record offers every
    // service except the two string-result hooks (see UseStringHooks).
    ExprTestHost();
    ~ExprTestHost();
    ExprTestHost(const ExprTestHost&) = delete;
    ExprTestHost& operator=(const ExprTestHost&) = delete;

    LVRUTL_EXPR_HOOKS* hooks() { return &hooks_; }
    void* ctx() { return this; }

    // Switches variables and external calls to the string-result hooks, which the evaluator
    // prefers: each value then reaches the library as its text.
    void UseStringHooks();

    // Names accepted by VariableNameValidate besides the defined variables, for patterns such
    // as grade[,] or the empty name of an indirect reference.
    std::vector<std::string> extraVariableNames;
    // When true, VariableNameValidate accepts every name (parser tests need no definitions).
    bool acceptAllVariableNames = false;
    std::map<std::string, ExprTestValue> variables;
    std::map<std::string, Function> functions;
    std::map<std::string, Function> productFunctions;

    HookCounts counts;
    // Every name VariableNameValidate was asked about, in order.
    std::vector<std::string> validatedVariableNames;
    // One entry per cleanup call, in order: "var x", or "ext f(...)" / "product p(...)" with
    // the codes of the call's children, read while the hook runs (so a child released too early
    // shows up under the address sanitizer).
    std::vector<std::string> cleanups;
    // Data words attached to nodes by the Eval and Type hooks and not yet released.
    int liveDataWords = 0;

    // Installs this host's product functions process-wide for the scope's lifetime and removes
    // them afterwards. Only the contexts of this host may be passed while it is installed.
    class ScopedProductFunctions {
    public:
        ScopedProductFunctions();
        ~ScopedProductFunctions();
        ScopedProductFunctions(const ScopedProductFunctions&) = delete;
        ScopedProductFunctions& operator=(const ScopedProductFunctions&) = delete;
    };

private:
    friend struct ExprTestHostHooks;

    LVRUTL_EXPR_HOOKS hooks_;
    LVRUTLExprValue* chain_ = nullptr;  // values handed out by the call hooks come from here
};
