// FuzzHost: the permissive host of the evaluation fuzz target. Every variable name is valid, and
// its value, chosen by the name, is one of a table of every type with the edge values in it. One
// host function, ext(...), and system(...) in any letter case, taken over so that no command ever
// runs, evaluate each of their arguments in both modes and answer the last one's value; the
// product function prod(...) does the same through the hooks it receives. The hooks attach a
// data word to every node they see and the cleanup hooks release it, so a node released without
// its cleanup shows up as a leak. One host per input, one thread.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

namespace lvrfuzz {

class FuzzHost {
public:
    FuzzHost();
    ~FuzzHost();
    FuzzHost(const FuzzHost&) = delete;
    FuzzHost& operator=(const FuzzHost&) = delete;

    // Every service but the two string-result hooks; values keep their types, and the type
    // hooks answer what the values will be.
    LVRUTL_EXPR_HOOKS* hooks() { return &hooks_; }
    // Variables and host functions through the string-result hooks only: every value reaches
    // the library as its text, and no type is known in advance.
    LVRUTL_EXPR_HOOKS* stringHooks() { return &stringHooks_; }
    void* ctx() { return this; }

    // Data words attached to nodes and not yet released by a cleanup hook.
    int liveDataWords() const { return liveDataWords_; }

    // Installs prod(...) process-wide; call once, before the first input.
    static void RegisterProductFunctions();

private:
    friend struct FuzzHostHooks;

    LVRUTL_EXPR_HOOKS hooks_;
    LVRUTL_EXPR_HOOKS stringHooks_;
    LVRUTLExprValue* chain_ = nullptr;  // the host functions evaluate their arguments with it
    int liveDataWords_ = 0;
};

}  // namespace lvrfuzz
