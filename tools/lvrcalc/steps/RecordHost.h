// RecordHost: lvrcalc's side of the expression hooks. It holds the named variables (the columns
// of the current record, -D definitions, columns added by earlier expressions), each with its
// value, and answers the parser and the evaluator about them. A literal-named variable is looked
// up once and its position is kept in the node's data word; computed names (subscripted,
// indirect) are looked up at every evaluation. The host owns the values and the cleanup chain
// that every evaluation draws from. Positions are the same in a host and its Clone, which shares
// the names and holds values only where it is told they are read, so that one tree, bound once
// with BindNames, serves several hosts on several threads; trees parsed with a host must be
// destroyed while it lives. A variable may instead be shown from a block of records
// (ShowBlock), one record at a time (SeekRecord). The host offers the functions of
// HostFunctions.h, and with TrackMissing tells whether an evaluation read a missing value. Each
// host is used by one thread.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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

    // With the missing rule on, reading a missing variable makes the evaluation missing:
    // readMissing() tells whether one was read since StartEvaluation. Off (--missing-as-zero,
    // the expression modes), missing values are read as they are.
    void TrackMissing(bool on) { trackMissing_ = on; }
    void StartEvaluation() { readMissing_ = false; }
    bool readMissing() const { return readMissing_; }

    // How a host function's argument evaluated.
    enum class Outcome { Value, Missing, Failed };
    // Evaluates a host function's argument into value. A missing value read on the way makes the
    // argument missing (and so does a failure after it), not the evaluation that called.
    Outcome EvaluateArgument(LVRUTL_EXPR* node, LVRUTLExprValue* value);
    // Makes value the missing result of a host function, which the evaluation then reads.
    void SetMissingResult(LVRUTLExprValue* value);

    // prev(): the group of the record about to be evaluated (its key; empty for the whole
    // table), the value of a call of prev() for it, and after an evaluation of tree, the values
    // of the calls it did not evaluate (a branch not taken), so that every call hands on the
    // value of every record that reaches it.
    void SetGroup(std::string_view key) { group_.assign(key.data(), key.size()); }
    LVRUTLExprValue* Previous(LVRUTL_EXPR* call);
    void CatchUpPrevious(LVRUTL_EXPR* tree);

    // Adds a variable that holds no value of its own: it reads null here, and a Clone that is
    // told it is live holds one. False when a variable of that name exists already.
    bool AddName(const std::string& name);
    // Adds a variable holding null and returns its value record, which stays valid as long as
    // the host; null when a variable of that name exists already.
    LVRUTLExprValue* AddVariable(const std::string& name);

    // A host with the same variables at the same positions, sharing their names (no variable
    // may be added to either afterwards), with a cleanup chain of its own. It holds copies of the
    // values at the live positions; every other position reads null. Its memory therefore grows
    // with the live positions, not with all of them.
    std::unique_ptr<RecordHost> Clone(const std::vector<std::size_t>& live) const;
    // The variable at a position (the order of AddVariable), and how many there are.
    LVRUTLExprValue* value(std::size_t position) const { return variables_[position].value; }
    std::size_t size() const { return variables_.size(); }
    const std::string& name(std::size_t position) const { return names_->names[position]; }
    // The position of the variable called name; false when there is none.
    bool Find(std::string_view name, std::size_t* position) const;

    // From now on the variable at position reads values[record] of the record that SeekRecord
    // chose, in place of its own value; values must outlive the host or be replaced.
    void ShowBlock(std::size_t position, LVRUTLExprValue* const* values) {
        variables_[position].block = values;
    }
    void SeekRecord(std::size_t record) { record_ = record; }
    // What the variable at position reads as now: its own value or its block's record.
    LVRUTLExprValue* current(std::size_t position) const { return Current(variables_[position]); }

    // Fills the data word of every literal-named variable of tree with its position, and that of
    // every host function call with its function, so that evaluating it only reads the tree.
    // referenced[p] is set for every position named; the result tells whether the tree also holds
    // computed names, which may reach any variable.
    bool BindNames(LVRUTL_EXPR* tree, std::vector<bool>& referenced) const;

    // The first variable whose name is prefix followed by '.', '-', a blank or '['; empty when
    // there is none.
    std::string NameStartingWith(const std::string& prefix) const;

    // The name that the parser last asked about and that was rejected, for the error message;
    // empty if none was. Forgets it.
    std::string TakeRejectedName();

private:
    // The names, in the order of the positions; shared by a host and its clones.
    struct NameTable {
        std::deque<std::string> names;  // a deque, so that the views of byName stay valid
        std::unordered_map<std::string_view, std::size_t> byName;
    };

    struct Variable {
        LVRUTLExprValue* value;  // absent_ at a position that a clone does not hold
        LVRUTLExprValue* const* block = nullptr;
    };

    LVRUTLExprValue* Current(const Variable& variable) const {
        return variable.block == nullptr ? variable.value : variable.block[record_];
    }

    const Variable* FindVariable(const char* name) const;
    bool Owns(const Variable& variable) const { return variable.value != absent_; }
    // Whether a subscripted pattern such as grade[,] can match any variable (one whose name
    // starts with grade[).
    bool HasSubscripted(const std::string& pattern) const;
    // Evaluates call's argument for the current record into the value the call hands on.
    void KeepPrevious(LVRUTL_EXPR* call, LVRUTLExprValue*& kept);
    void CatchUpCalls(LVRUTL_EXPR* tree);

    // The variable behind a node's data word, looked up on first use.
    const Variable* Resolve(const char* name, void** data) const;

    static bool VariableNameValidate(void* ctx, const char* name);
    static LVRUTL_EXPR_TYPE VariableType(void* ctx, const char* name, void** data);
    static LVRUTLExprValue* VariableEval(void* ctx, const char* name, void** data,
                                         LVRUTLExprValue** chain);
    static bool ExternalFunctionNameValidate(void* ctx, const char* name, int* minArgs,
                                             int* maxArgs);
    static LVRUTL_EXPR_TYPE ExternalFunctionType(void* ctx, LVRUTL_EXPR* node, void** data);
    static LVRUTLExprValue* ExternalFunctionEval(void* ctx, LVRUTL_EXPR* node, void** data);

    Names namesAccepted_;
    LVRUTL_EXPR_HOOKS hooks_;
    LVRUTLExprValue* chain_ = nullptr;
    std::shared_ptr<NameTable> names_;
    std::vector<Variable> variables_;
    LVRUTLExprValue* absent_;  // null, read at every position a clone does not hold
    std::string rejectedName_;
    std::size_t record_ = 0;
    // prev(): per call and group the value the call hands on, and the calls evaluated since the
    // last catch-up.
    std::map<std::pair<const LVRUTL_EXPR*, std::string>, LVRUTLExprValue*> previous_;
    std::vector<const LVRUTL_EXPR*> previousSeen_;
    std::string group_;
    bool trackMissing_ = false;
    bool readMissing_ = false;
};

}  // namespace lvrcalc
