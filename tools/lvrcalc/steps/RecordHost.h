// RecordHost: lvrcalc's side of the expression hooks. It holds the named variables (the columns
// of the current record, -D definitions, columns added by earlier expressions), each with its
// value, and answers the parser and the evaluator about them. A literal-named variable is looked
// up once and its position is kept in the node's data word; computed names (subscripted,
// indirect) are looked up at every evaluation. The host owns the variables and the cleanup chain
// that every evaluation draws from. Positions are the same in a host and its Clone, so that one
// tree, bound once with BindNames, serves several hosts on several threads; trees parsed with a
// host must be destroyed while it lives. A variable may instead be shown from a block of records
// (ShowBlock), one record at a time (SeekRecord). Each host is used by one thread.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

    // A host with the same variables at the same positions, holding copies of their values, and
    // a cleanup chain of its own.
    std::unique_ptr<RecordHost> Clone() const;
    // The variable at a position (the order of AddVariable), and how many there are.
    LVRUTLExprValue* value(std::size_t position) const { return variables_[position].value; }
    std::size_t size() const { return variables_.size(); }
    const std::string& name(std::size_t position) const { return variables_[position].name; }

    // From now on the variable at position reads values[record] of the record that SeekRecord
    // chose, in place of its own value; values must outlive the host or be replaced.
    void ShowBlock(std::size_t position, LVRUTLExprValue* const* values) {
        variables_[position].block = values;
    }
    void SeekRecord(std::size_t record) { record_ = record; }
    // What the variable at position reads as now: its own value or its block's record.
    LVRUTLExprValue* current(std::size_t position) const { return Current(variables_[position]); }

    // Fills the data word of every literal-named variable of tree with its position, so that
    // evaluating it only reads the tree. referenced[p] is set for every position named; the
    // result tells whether the tree also holds computed names, which may reach any variable.
    bool BindNames(LVRUTL_EXPR* tree, std::vector<bool>& referenced) const;

    // The first variable whose name is prefix followed by '.', '-', a blank or '['; empty when
    // there is none.
    std::string NameStartingWith(const std::string& prefix) const;

    // The name that the parser last asked about and that was rejected, for the error message;
    // empty if none was. Forgets it.
    std::string TakeRejectedName();

private:
    struct Variable {
        std::string name;
        LVRUTLExprValue* value;
        LVRUTLExprValue* const* block = nullptr;
    };

    LVRUTLExprValue* Current(const Variable& variable) const {
        return variable.block == nullptr ? variable.value : variable.block[record_];
    }

    const Variable* Find(const char* name) const;
    // Whether a subscripted pattern such as grade[,] can match any variable (one whose name
    // starts with grade[).
    bool HasSubscripted(const std::string& pattern) const;
    // The variable behind a node's data word, looked up on first use.
    const Variable* Resolve(const char* name, void** data) const;

    static bool VariableNameValidate(void* ctx, const char* name);
    static LVRUTL_EXPR_TYPE VariableType(void* ctx, const char* name, void** data);
    static LVRUTLExprValue* VariableEval(void* ctx, const char* name, void** data,
                                         LVRUTLExprValue** chain);

    Names names_;
    LVRUTL_EXPR_HOOKS hooks_;
    LVRUTLExprValue* chain_ = nullptr;
    std::deque<Variable> variables_;
    std::unordered_map<std::string, std::size_t> byName_;
    std::string rejectedName_;
    std::size_t record_ = 0;
};

}  // namespace lvrcalc
