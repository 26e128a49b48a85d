// LVRUTLExprProgram: compiled evaluation, this library's own extension of the expression
// language. A parsed tree is compiled once into an immutable program that answers exactly what
// ExprEvalReal answers on the tree (success or failure, the value bit for bit, the same reports
// in the same order; a NaN where the walker gives one, whose sign and payload may differ),
// evaluated for one record at a time or over columns of doubles, blocks of kBlockRecords records
// at once.
//
// Ownership: the caller owns the program (a unique_ptr) and each evaluation state. A program
// keeps the tree, the hooks record and the context it was compiled with, and reads the tree
// again whenever it evaluates: the tree must outlive the program, unchanged (the hooks may still
// fill its data words). Threads: a program is never written after Compile and may be evaluated
// from any number of threads at once, each with its own LVRUTLExprProgramState; the library
// starts no thread. Whether the hooks may be called from several threads is the host's affair.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/expression/LVRUTLExprValue.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR_HOOKS.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// How a host binds variables to its numbered columns. ctx is the context the program is compiled
// or evaluated with.
struct LVRUTL_EXPR_BINDER {
    // The column that holds the variable called name, or LVRUTLExprProgram::kNotBound; asked once
    // per literal-named variable node, while compiling. Null binds nothing.
    int (*Column)(void* ctx, const char* name) = nullptr;
    // Called before the program asks the hooks anything on behalf of record i of a column
    // evaluation (0 for the first record of the call), so that the hooks know which record to
    // answer for. May be null.
    void (*Seek)(void* ctx, std::size_t i) = nullptr;
};

class LVRUTLExprProgramState;

class LVRUTL_API LVRUTLExprProgram {
public:
    static constexpr int kNotBound = -1;
    // Records evaluated together by the column path; also the size of the state's registers.
    static constexpr std::size_t kBlockRecords = 256;

    // Compiles tree, parsed or built with hooks and ctx. Numbers, bools and ints compile to
    // numeric instructions: literals and every subtree without variables are folded to
    // constants; a variable with a literal name that the binder binds reads its column as a
    // value of the type the VariableType hook gives it (bool: the column's value is not zero,
    // int: the value truncated toward zero as ExprValueInt truncates, real: the value as it
    // is), which the host promises is what its hooks would give for the record. Everything else
    // (unbound variables, strings, external and product functions, random numbers, the clocks,
    // system) is kept as a call back into the tree walker for that subtree, so every tree the
    // parser builds compiles. A program with such a call evaluates record by record, in the
    // walker's order, on the column path too. The walker asks the hooks for every variable of
    // the subtree it evaluates, bound ones included, so the hooks must answer for those as well;
    // so they must when the program is evaluated from inside a hook deep enough that the tree
    // could reach the depth limit, where the whole tree goes to the walker.
    //
    // How Compile translates a tree: kCompiled, as described here; kWalker, the whole tree as
    // one call back into the walker, which then evaluates every record through the program's
    // own record-by-record path (CallsWalker is true, no column is bound, the binder's Seek is
    // called for every record of a column evaluation). The walker form answers what ExprEvalReal
    // answers by construction: a host evaluates its reference with it through the same loop,
    // for instance to compare both forms in its tests.
    enum class Path { kCompiled, kWalker };

    // Refused, with a null program and the reason in *reason (when non-null): a null tree; a
    // tree deeper than the evaluator's depth limit; a node whose code or number of children the
    // evaluator rejects, or a null child; a host function call with null hooks; a bound variable
    // whose type is not bool, int or real (see LVRUTLExprAnalysis::IsNumberType). Compiling calls
    // the type hooks and the binder, never the value hooks, and never reports. The tree is not
    // changed.
    [[nodiscard]] static std::unique_ptr<LVRUTLExprProgram> Compile(
        LVRUTL_EXPR_HOOKS* hooks, void* ctx, LVRUTL_EXPR* tree, const LVRUTL_EXPR_BINDER& binder,
        std::string* reason, Path path = Path::kCompiled);

    ~LVRUTLExprProgram();
    LVRUTLExprProgram(const LVRUTLExprProgram&) = delete;
    LVRUTLExprProgram& operator=(const LVRUTLExprProgram&) = delete;

    // The tree's value read as a real, for one record: record[i] is the value of column i, for
    // every column the binder named. True with *out set, or false with *out untouched, exactly
    // as ExprEvalReal on the tree. The hooks, for what is not bound, are asked as the walker
    // asks them, with the state's context.
    [[nodiscard]] bool EvalRecord(LVRUTLExprProgramState& state, const double* record,
                                  double* out) const;

    // The same over count records held in columns: columns[i][r] is column i's value in record
    // r. out[r] receives record r's value; on failure it is left as it was and failed[r] (when
    // failed is non-null) is true, otherwise false. The answer is the number of records that
    // failed. A block in which any record fails, or might, is redone record by record, with the
    // reports of exactly the records that fail, in record order; a failure in a branch that the
    // record does not take fails nothing.
    std::size_t EvalColumns(LVRUTLExprProgramState& state, const double* const* columns,
                            std::size_t count, double* out, bool* failed) const;

    // One past the highest column bound; the columns EvalRecord and EvalColumns read.
    int Columns() const;
    // Whether some subtree is evaluated by calling back into the walker.
    bool CallsWalker() const;
    // Whether EvalRecord runs this program as machine code, translated when compiling: only
    // in a build with native code (LVRUTL_NATIVE_CODE), on a processor it writes for, for a
    // program that calls no walker, while SetNativeCode allowed it. The answers are the same
    // either way.
    bool RunsNativeCode() const;

    // Whether programs compiled from now on are translated into machine code where they can be
    // (the default) or always run the record executor, so that tests and benchmarks can set
    // both side by side. Programs already compiled keep what they have. Any thread.
    static void SetNativeCode(bool enabled);

    struct Code;

private:
    explicit LVRUTLExprProgram(std::unique_ptr<Code> code);
    friend class LVRUTLExprProgramState;

    std::unique_ptr<Code> code_;
};

// What one thread needs to evaluate a program: its registers, the cleanup chain of the walker's
// calls and the hooks' context. Allocated once, here; evaluations allocate nothing more after the
// first (the walker's scratch values come from the chain). One thread at a time; must not
// outlive its program.
class LVRUTL_API LVRUTLExprProgramState {
public:
    LVRUTLExprProgramState(const LVRUTLExprProgram& program, void* ctx);
    ~LVRUTLExprProgramState();
    LVRUTLExprProgramState(const LVRUTLExprProgramState&) = delete;
    LVRUTLExprProgramState& operator=(const LVRUTLExprProgramState&) = delete;

    void* ctx() const { return ctx_; }

    struct Registers;

private:
    friend class LVRUTLExprProgram;

    void* ctx_;
    std::unique_ptr<Registers> registers_;
};
