// RecordHost: lvrcalc's side of the expression hooks. It holds the named variables (the columns
// of the current record, -D definitions, columns added by earlier expressions), each with its
// value, and answers the parser and the evaluator about them. A literal-named variable is looked
// up once and the variable's address is kept in the node's data word; computed names
// (subscripted, indirect) are looked up at every evaluation. The host owns the variables and the
// cleanup chain that every evaluation draws from; trees parsed with it must be destroyed while
// it lives. One thread.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

namespace lvrcalc {

class RecordHost {
public:
    // Which names the parser may use as variables: only the host's own, or any name at all
    // (for printing the canonical form, which needs no values; evaluating a name the host does
    // not hold fails).
    enum class Names { Known, Any };

    explicit RecordHost(Names names = Names::Known);
    ~RecordHost();
    RecordHost(const RecordHost&) = delete;
    RecordHost& operator=(const RecordHost&) = delete;

    LVRUTL_EXPR_HOOKS* hooks() { return &hooks_; }
    void* ctx() { return this; }
    // Kept across evaluations, so that evaluating record after record allocates no new values.
    LVRUTLExprValue** chain() { return &chain_; }

    // Adds a variable holding null and returns its value record, which stays valid as long as
    // the host; null when a variable of that name exists already.
    LVRUTLExprValue* AddVariable(const std::string& name);

    // The name that the parser last asked about and that was rejected, for the error message;
    // empty if none was. Forgets it.
    std::string TakeRejectedName();

private:
    struct Variable {
        std::string name;
        LVRUTLExprValue* value;
    };

    Variable* Find(const char* name) const;
    // Whether a subscripted pattern such as grade[,] can match any variable (one whose name
    // starts with grade[).
    bool HasSubscripted(const std::string& pattern) const;
    // The variable behind a node's data word, looked up on first use.
    Variable* Resolve(const char* name, void** data) const;

    static bool VariableNameValidate(void* ctx, const char* name);
    static LVRUTL_EXPR_TYPE VariableType(void* ctx, const char* name, void** data);
    static LVRUTLExprValue* VariableEval(void* ctx, const char* name, void** data,
                                         LVRUTLExprValue** chain);

    Names names_;
    LVRUTL_EXPR_HOOKS hooks_;
    LVRUTLExprValue* chain_ = nullptr;
    std::deque<Variable> variables_;  // a deque, so that addresses in data words stay valid
    std::unordered_map<std::string, Variable*> byName_;
    std::string rejectedName_;
};

}  // namespace lvrcalc
