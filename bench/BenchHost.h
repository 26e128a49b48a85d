// BenchHost: the benchmark's side of the expression hooks, written the way a host that evaluates
// a formula once per record writes it. The variables are the columns of the current record (a,
// b, c reals, name a text); a literal-named variable is resolved to its column on first use and
// the column kept in the node's data word. The host owns the cleanup chain that every
// evaluation of a run draws from; trees parsed with it must be destroyed while it lives. One
// thread.
#pragma once

#include "BenchRecords.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

namespace lvrbench {

class BenchHost {
public:
    BenchHost();
    ~BenchHost();
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    LVRUTL_EXPR_HOOKS* hooks() { return &hooks_; }
    void* ctx() { return this; }
    LVRUTLExprValue** chain() { return &chain_; }

    // The record whose columns the variables read from now on; the caller keeps it alive.
    void SetRecord(const BenchRecord* record) { record_ = record; }

private:
    static bool VariableNameValidate(void* ctx, const char* name);
    static LVRUTL_EXPR_TYPE VariableType(void* ctx, const char* name, void** data);
    static LVRUTLExprValue* VariableEval(void* ctx, const char* name, void** data,
                                         LVRUTLExprValue** chain);

    LVRUTL_EXPR_HOOKS hooks_;
    const BenchRecord* record_ = nullptr;
    LVRUTLExprValue* chain_ = nullptr;
};

}  // namespace lvrbench
