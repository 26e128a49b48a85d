/*
 * Answers the expression evaluator's questions about variables and functions with repeatable
 * values. A variable's name is hashed to pick an entry of a fixed table, and a host or product
 * function evaluates its arguments in order and answers the last. The constructor installs the
 * callbacks in two sets, one answering typed values and one answering strings, and both find their
 * host through the ctx pointer. The host's chain holds the values made for function calls and
 * string results, while a counter follows the data words that callbacks attach and cleanups
 * release. The host must therefore outlive any tree whose cleanup still has to reach it.
 */
#include "FuzzHost.h"

#include "LVRUTLCommon/platform/ZURUnicodeString.h"
#include "LVRUTLCommon/text/LVRUTLCStringFunctions.h"

#include <cstdint>
#include <limits>

namespace lvrfuzz {
namespace {

using LVR = LVRUTLExpression;

// A variable's value; a STRING without text is the variable's own name, so that an indirect
// reference to such a variable reads it again.
struct Value {
    // Selects which of the other fields NewValue reads; the rest are ignored.
    LVRUTL_EXPR_TYPE type;
    // Serves BOOL as well as INT; for BOOL, nonzero is true.
    int integer;
    double real;
    const char* text;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// The number and order of the entries decide which value a name gets, so a change here gives
// existing inputs other values. The reals 2147483648 and -2147483649 lie one step outside the int
// range. The entry without text stands twice, which doubles the share of names that evaluate to
// themselves.
const Value kValues[] = {
    {LVRUTL_TYPE_UNSET, 0, 0.0, nullptr},
    {LVRUTL_TYPE_NULL, 0, 0.0, nullptr},
    {LVRUTL_TYPE_BOOL, 1, 0.0, nullptr},
    {LVRUTL_TYPE_BOOL, 0, 0.0, nullptr},
    {LVRUTL_TYPE_INT, 0, 0.0, nullptr},
    {LVRUTL_TYPE_INT, 1, 0.0, nullptr},
    {LVRUTL_TYPE_INT, -1, 0.0, nullptr},
    {LVRUTL_TYPE_INT, 31, 0.0, nullptr},
    {LVRUTL_TYPE_INT, 64, 0.0, nullptr},
    {LVRUTL_TYPE_INT, kIntMax, 0.0, nullptr},
    {LVRUTL_TYPE_INT, kIntMin, 0.0, nullptr},
    {LVRUTL_TYPE_REAL, 0, 0.5, nullptr},
    {LVRUTL_TYPE_REAL, 0, -0.0, nullptr},
    {LVRUTL_TYPE_REAL, 0, 1e308, nullptr},
    {LVRUTL_TYPE_REAL, 0, -1e308, nullptr},
    {LVRUTL_TYPE_REAL, 0, kInf, nullptr},
    {LVRUTL_TYPE_REAL, 0, -kInf, nullptr},
    {LVRUTL_TYPE_REAL, 0, std::numeric_limits<double>::quiet_NaN(), nullptr},
    {LVRUTL_TYPE_REAL, 0, std::numeric_limits<double>::denorm_min(), nullptr},
    {LVRUTL_TYPE_REAL, 0, 2147483648.0, nullptr},
    {LVRUTL_TYPE_REAL, 0, -2147483649.0, nullptr},
    {LVRUTL_TYPE_REAL, 0, 2451545.5, nullptr},
    {LVRUTL_TYPE_STRING, 0, 0.0, ""},
    {LVRUTL_TYPE_STRING, 0, 0.0, "0"},
    {LVRUTL_TYPE_STRING, 0, 0.0, " 12 "},
    {LVRUTL_TYPE_STRING, 0, 0.0, "1e999"},
    {LVRUTL_TYPE_STRING, 0, 0.0, "-2147483649"},
    {LVRUTL_TYPE_STRING, 0, 0.0, "FALSE"},
    {LVRUTL_TYPE_STRING, 0, 0.0, "%f"},
    {LVRUTL_TYPE_STRING, 0, 0.0, "%s%n%*d"},
    {LVRUTL_TYPE_STRING, 0, 0.0, "\xE9t\xE9"},
    {LVRUTL_TYPE_STRING, 0, 0.0, "1999-12-31"},
    {LVRUTL_TYPE_STRING, 0, 0.0, "a,b,,c"},
    {LVRUTL_TYPE_STRING, 0, 0.0, nullptr},
    {LVRUTL_TYPE_STRING, 0, 0.0, nullptr},
};

// FNV-1a: a name picks the same value every time.
const Value& ValueOf(const char* name) {
    // The product wraps modulo 2^32, which unsigned arithmetic defines. The name "a" hashes to
    // 3826002220, which modulo the 35 entries is 5, the INT 1.
    std::uint32_t hash = 2166136261u;
    // Without the cast, a byte from 0x80 up would be sign-extended where char is signed, and the
    // name would pick a different value from one platform to another.
    for (const char* p = name; *p != '\0'; ++p)
        hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
    return kValues[hash % (sizeof kValues / sizeof kValues[0])];
}

// The record is made on the chain passed in, and whoever deletes it must name that same chain.
LVRUTLExprValue* NewValue(const Value& value, const char* name, LVRUTLExprValue** chain) {
    switch (value.type) {
        case LVRUTL_TYPE_NULL:
            return LVR::ExprValueNewNull(chain);
        case LVRUTL_TYPE_BOOL:
            return LVR::ExprValueNewBool(value.integer != 0, chain);
        case LVRUTL_TYPE_INT:
            return LVR::ExprValueNewInt(value.integer, chain);
        case LVRUTL_TYPE_REAL:
            return LVR::ExprValueNewReal(value.real, chain);
        case LVRUTL_TYPE_STRING:
            return LVR::ExprValueNewString(
                ZURUnicodeString(value.text != nullptr ? value.text : name), chain);
        // Of the types in the table only UNSET arrives here, and its record is given no value.
        default:
            return LVR::ExprValueNew(chain);
    }
}

// Names match as the function table's do, without regard to ASCII case: a host function that
// matched only "system" would leave "SYSTEM" to the built-in, which starts a shell.
bool IsHostFunction(const char* name) {
    return LVRUTLCStringFunctions::CStringEQNC(name, "ext") ||
           LVRUTLCStringFunctions::CStringEQNC(name, "system");
}

}  // namespace

// The functions are static because the hooks are plain function pointers; what they need of a host
// comes through ctx.
struct FuzzHostHooks {
    // The cast is unchecked: ctx must be the FuzzHost itself in each evaluation and cleanup that
    // uses these hooks.
    static FuzzHost& Host(void* ctx) { return *static_cast<FuzzHost*>(ctx); }

    // Does nothing for a slot already filled, so asking for a type and then for the value
    // allocates and counts one word, not two.
    static void Attach(void* ctx, void** data) {
        if (data == nullptr || *data != nullptr)
            return;
        *data = new int(0);
        ++Host(ctx).liveDataWords_;
    }

    // Clearing the slot makes a second release harmless and lets a later Attach fill it again. The
    // count falls only when a word was really deleted, so it is back at 0 once each attached slot
    // has been released.
    static void Release(void* ctx, void** data) {
        if (data == nullptr || *data == nullptr)
            return;
        delete static_cast<int*>(*data);
        *data = nullptr;
        --Host(ctx).liveDataWords_;
    }

    // Evaluates every argument of a call, type first, and answers the last value (null for no
    // arguments) in a record of the host's chain; null when an argument fails.
    static LVRUTLExprValue* LastArgument(LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* node) {
        LVRUTLExprValue** chain = &Host(ctx).chain_;
        // Stands in as the answer until an argument replaces it, so a call without arguments needs
        // no case of its own.
        LVRUTLExprValue* last = LVR::ExprValueNewNull(chain);
        for (unsigned long long i = 0; i < LVR::ExprExternalFunctionNoArgs(node); ++i) {
            LVRUTL_EXPR* arg = LVR::ExprExternalFunctionGetArg(node, i);
            // Type mode first for what it asks of the hooks; its answer is not needed.
            static_cast<void>(LVR::ExprEvalType(hooks, ctx, arg, chain));
            LVRUTLExprValue* value = LVR::ExprEvalValue(hooks, ctx, arg, chain);
            // The previous value goes before the new one is tested, so a failing argument leaves
            // none behind. For ext(1, 2, 3) the initial null, the 1 and the 2 are deleted in turn
            // and the 3 is returned.
            LVR::ExprValueDelete(last, chain);
            last = value;
            if (last == nullptr)
                return nullptr;
        }
        return last;
    }

    // The type of the last argument, which is what LastArgument answers.
    static LVRUTL_EXPR_TYPE LastArgumentType(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                             LVRUTL_EXPR* node) {
        // The count is unsigned, so without the test for 0 the index count - 1 would wrap to a
        // huge number. NULL matches the value LastArgument gives for an empty list.
        const unsigned long long count = LVR::ExprExternalFunctionNoArgs(node);
        if (count == 0)
            return LVRUTL_TYPE_NULL;
        return LVR::ExprEvalType(hooks, ctx, LVR::ExprExternalFunctionGetArg(node, count - 1),
                                 &Host(ctx).chain_);
    }

    static bool VariableNameValidate(void*, const char*) { return true; }

    // A refused name leaves both counts unwritten. No arguments at all is acceptable, since
    // LastArgument has an answer for that.
    static bool ExternalFunctionNameValidate(void*, const char* name, int* minArgs, int* maxArgs) {
        if (!IsHostFunction(name))
            return false;
        *minArgs = 0;
        *maxArgs = -1;
        return true;
    }

    // Builds the same value as VariableEval and only then turns it into text, so both sets of
    // hooks agree on what a name holds. The text is taken before the record is deleted.
    static bool VariableEvalString(void* ctx, const char* name, ZURUnicodeString* result) {
        FuzzHost& host = Host(ctx);
        LVRUTLExprValue* value = NewValue(ValueOf(name), name, &host.chain_);
        *result = LVR::ExprValueString(value);
        LVR::ExprValueDelete(value, &host.chain_);
        return true;
    }

    // Evaluates the arguments with the string hooks too, so a variable inside the call is looked
    // up in the same set as the call itself. On failure the result is left as it was.
    static bool ExternalFunctionEvalString(void* ctx, LVRUTL_EXPR* node, ZURUnicodeString* result) {
        FuzzHost& host = Host(ctx);
        LVRUTLExprValue* value = LastArgument(&host.stringHooks_, ctx, node);
        if (value == nullptr)
            return false;
        *result = LVR::ExprValueString(value);
        LVR::ExprValueDelete(value, &host.chain_);
        return true;
    }

    // Takes the type from the same table entry that VariableEval builds its value from, so the two
    // cannot disagree for a name.
    static LVRUTL_EXPR_TYPE VariableType(void* ctx, const char* name, void** data) {
        Attach(ctx, data);
        return ValueOf(name).type;
    }

    static LVRUTLExprValue* VariableEval(void* ctx, const char* name, void** data,
                                         LVRUTLExprValue** chain) {
        Attach(ctx, data);
        return NewValue(ValueOf(name), name, chain);
    }

    static void VariableCleanup(void* ctx, const char*, void** data) { Release(ctx, data); }

    static LVRUTL_EXPR_TYPE ExternalFunctionType(void* ctx, LVRUTL_EXPR* node, void** data) {
        Attach(ctx, data);
        return LastArgumentType(&Host(ctx).hooks_, ctx, node);
    }

    // Receives no chain from the evaluator, unlike VariableEval, so the answer is a record of the
    // host's own chain.
    static LVRUTLExprValue* ExternalFunctionEval(void* ctx, LVRUTL_EXPR* node, void** data) {
        Attach(ctx, data);
        return LastArgument(&Host(ctx).hooks_, ctx, node);
    }

    static void ExternalFunctionCleanup(void* ctx, LVRUTL_EXPR*, void** data) {
        Release(ctx, data);
    }

    // The product callbacks are handed the hooks in use and pass them on to the arguments, whereas
    // the external ones are tied to one of the host's two sets.
    static bool ProductNameValidate(void*, LVRUTL_EXPR_HOOKS*, const char* name, int* minArgs,
                                    int* maxArgs) {
        if (!LVRUTLCStringFunctions::CStringEQNC(name, "prod"))
            return false;
        *minArgs = 0;
        *maxArgs = -1;
        return true;
    }

    static LVRUTL_EXPR_TYPE ProductType(void* ctx, LVRUTL_EXPR_HOOKS* hooks, LVRUTL_EXPR* node,
                                        void** data) {
        Attach(ctx, data);
        return LastArgumentType(hooks, ctx, node);
    }

    static LVRUTLExprValue* ProductEval(void* ctx, LVRUTL_EXPR_HOOKS* hooks, LVRUTL_EXPR* node,
                                        void** data) {
        Attach(ctx, data);
        return LastArgument(hooks, ctx, node);
    }

    static void ProductCleanup(void* ctx, LVRUTL_EXPR_HOOKS*, LVRUTL_EXPR*, void** data) {
        Release(ctx, data);
    }
};

FuzzHost::FuzzHost() {
    hooks_.VariableNameValidate = &FuzzHostHooks::VariableNameValidate;
    hooks_.ExternalFunctionNameValidate = &FuzzHostHooks::ExternalFunctionNameValidate;
    hooks_.VariableType = &FuzzHostHooks::VariableType;
    hooks_.VariableEval = &FuzzHostHooks::VariableEval;
    hooks_.VariableCleanup = &FuzzHostHooks::VariableCleanup;
    hooks_.ExternalFunctionType = &FuzzHostHooks::ExternalFunctionType;
    hooks_.ExternalFunctionEval = &FuzzHostHooks::ExternalFunctionEval;
    hooks_.ExternalFunctionCleanup = &FuzzHostHooks::ExternalFunctionCleanup;

    // This set leaves the typed callbacks unassigned. It shares the cleanup functions with the
    // other set, so a tree that gained data words under hooks_ can be cleaned up through either.
    stringHooks_.VariableNameValidate = &FuzzHostHooks::VariableNameValidate;
    stringHooks_.ExternalFunctionNameValidate = &FuzzHostHooks::ExternalFunctionNameValidate;
    stringHooks_.VariableEvalString = &FuzzHostHooks::VariableEvalString;
    stringHooks_.ExternalFunctionEvalString = &FuzzHostHooks::ExternalFunctionEvalString;
    stringHooks_.VariableCleanup = &FuzzHostHooks::VariableCleanup;
    stringHooks_.ExternalFunctionCleanup = &FuzzHostHooks::ExternalFunctionCleanup;
}

// Frees the records still on the chain, such as those an evaluation left undeleted.
FuzzHost::~FuzzHost() {
    LVR::ExprCleanup(&chain_);
}

// Nothing of this host is passed on: the registered functions work on whichever host arrives as
// ctx in a later call.
void FuzzHost::RegisterProductFunctions() {
    LVRUTLExpression().ExprRegisterProductFunctions(
        &FuzzHostHooks::ProductNameValidate, &FuzzHostHooks::ProductType,
        &FuzzHostHooks::ProductEval, &FuzzHostHooks::ProductCleanup);
}

}  // namespace lvrfuzz
