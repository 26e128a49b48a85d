// A compiled expression program's instructions, shared by the compiler and the three executors:
// the block executor (every instruction over a block of records, both branches included, without
// reports), the record executor (one record in the walker's order, without reports, over a
// compact record code translated from the instructions) and the exact executor (one record, the
// walker's own handlers and order, with the reports), which redoes whatever the other two could
// not finish. Built once by the compiler, then only read; not installed.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExprProgram.h"
#include "LVRUTLCommon/expression/internal/ExprEvalInternal.h"
#include "LVRUTLCommon/expression/internal/ExprKernels.h"
#include "LVRUTLCommon/expression/internal/ExprNumericFunctions.h"
#include "LVRUTLCommon/expression/internal/ExprStep.h"
#include "LVRUTLCommon/platform/internal/ExecutablePages.h"
#include "LVRUTLCommon/platform/internal/ThreadSlot.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lvrutl::internal {

// One step over slots, as the compiler emits it; every executor runs these or a plan of them.
struct ExprInstruction {
    ExprStep step;
    LVRUTL_EXPR_OP op;          // the node's code
    LVRUTL_EXPR_TYPE type;      // of the result: bool, int or real
    std::uint32_t result;       // slot
    std::uint8_t operands;      // how many of a are read
    std::uint32_t a[3];         // operand slots
    LVRUTL_EXPR_TYPE aType[3];  // their types
    std::uint32_t target;       // jumps: the instruction to go on with
    LVRUTL_EXPR* node;          // the node computed (its code, and its subtree for kWalk)
    int level;                  // the node's level, the root's being 1
    // A step that computes a built-in: the walker's handler of its code, on reals or on typed
    // values, which computes the step with the walker's reports; the other one is null.
    ExprRealOperation realOp;
    ExprValueOperation valueOp;
    ExprMathRoutine routine;  // kSqrt, kMath
};

// How the block executor runs one entry of its own list: an instruction as it stands, or two
// or three of them in one loop over the block, whose intermediate values no other instruction
// reads (ExprProgramBlockPlan.cpp builds the list).
enum class ExprBlockForm : std::uint8_t {
    kInstruction,  // code.instructions[instruction]
    kTwoSteps,     // (x inner y) outer z, or z outer (x inner y) when innerRight
    kBothSides,    // (x inner y) outer (z other w); inner and other are + - *
    kChoice,       // x relation y ? then : otherwise
};

// The arithmetic of the fused forms is kAdd ... kMax: every one but the quotient inside, every
// one outside; the choice's relation is kLt ... kNe.
struct ExprBlockStep {
    ExprBlockForm form;
    ExprStep inner;             // kTwoSteps, kBothSides
    ExprStep outer;             // kTwoSteps, kBothSides
    ExprStep other;             // kBothSides
    bool innerRight;            // kTwoSteps
    ExprStep relation;          // kChoice
    std::uint32_t instruction;  // kInstruction
    std::uint32_t result;       // the fused forms' register
    std::uint32_t a[4];         // x, y, z and w in that order; kChoice: x, y, then, otherwise
};

// One step of the record code: the instructions of one record's path, each a single operation
// on slots (the block-only steps left out, a relation and the jump after it folded into one
// relation jump, a move into the step that computed its value), then an end step. Operands and
// results are read and written as the instructions' are.
struct ExprRecordStep {
    ExprStep step;
    std::uint32_t result;
    std::uint32_t a[3];
    std::uint32_t skip;                  // jumps: how many steps they pass over
    ExprMathRoutine routine;             // kSqrt, kMath
    const ExprInstruction* instruction;  // kReal, kValue: computed by the walker's handler
};

struct ExprRecordCode {
    std::vector<ExprRecordStep> steps;
    std::uint32_t firstColumn = 0;  // column 0's slot
    bool testsErrno = false;        // some step leaves its failure in errno
    bool callsHandlers = false;     // some step is kReal or kValue
};

// A program's record code as machine code, true with *out set when it finishes the record.
// Where it cannot (or might not give the walker's answer), a code that needs watching (its
// record code tests errno or calls handlers) answers false, for its caller to look at errno and
// the held reports and to redo the record; any other code redoes it itself, by a tail call of
// ExprRedoExactly with the same arguments, and answers what that answers. Its handler steps
// compute with scope, their reports held back by the caller; errno is the caller's to clear and
// test, as for the record code.
using ExprNativeEntry = bool (*)(const double* record, double* out, const ExprEvalScope* scope,
                                 const LVRUTLExprProgram::Code* code,
                                 LVRUTLExprProgramState::Registers* registers, void* ctx);

// The record redone by the exact executor, with ctx for the hooks (ExprProgramRecord.cpp).
bool ExprRedoExactly(const double* record, double* out, const ExprEvalScope* scope,
                     const LVRUTLExprProgram::Code* code,
                     LVRUTLExprProgramState::Registers* registers, void* ctx);

// Whether a record code's machine code needs its caller to watch errno or hold reports.
inline bool ExprNativeWatched(const ExprRecordCode& record) {
    return record.testsErrno || record.callsHandlers;
}

}  // namespace lvrutl::internal

// Slots number the registers first, then the constants, then the columns.
struct LVRUTLExprProgram::Code {
    LVRUTL_EXPR_HOOKS* hooks;
    void* ctx;
    LVRUTL_EXPR* tree;
    LVRUTL_EXPR_BINDER binder;
    std::vector<lvrutl::internal::ExprInstruction> instructions;
    std::vector<lvrutl::internal::ExprBlockStep> blockSteps;  // what the block executor runs
    lvrutl::internal::ExprRecordCode record;  // for the record path, when no walker is called
    std::uint32_t registers = 0;
    std::vector<double> constants;
    int columns = 0;
    std::uint32_t resultSlot = 0;
    int depth = 0;             // the tree's levels
    bool callsWalker = false;  // then the column path runs record by record
    bool byWalker = false;     // the whole tree is one call back into the walker
    lvrutl::internal::ExecutablePages nativePages;       // the record code as machine code
    lvrutl::internal::ExprNativeEntry native = nullptr;  // its entry, when translated

    std::uint32_t ConstantSlot(std::size_t k) const {
        return registers + static_cast<std::uint32_t>(k);
    }
    std::uint32_t ColumnSlot(int c) const {
        return registers + static_cast<std::uint32_t>(constants.size()) +
               static_cast<std::uint32_t>(c);
    }
    std::uint32_t Slots() const { return ColumnSlot(columns); }
    bool IsConstantSlot(std::uint32_t slot) const {
        return slot >= registers && slot - registers < constants.size();
    }
};

// Per thread: every slot's block of doubles (columns point into the caller's arrays), and the
// walker's cleanup chain.
struct LVRUTLExprProgramState::Registers {
    std::vector<double> storage;       // registers, then constants, each kBlockRecords long
    std::vector<const double*> slots;  // where each slot's block starts
    std::vector<double> record;        // one value per slot, for the record path
    LVRUTLExprValue* chain = nullptr;
};

namespace lvrutl::internal {

// The executors (ExprProgramBlock.cpp, ExprProgramExact.cpp). Slots of the columns must point at
// the block's first record.
// The block steps over records [0, n) of the slots' blocks, reports held back: false when any
// record failed or might have, with out untouched; otherwise out[0, n) holds the results.
bool ExprRunBlock(const LVRUTLExprProgram::Code& code, LVRUTLExprProgramState::Registers& state,
                  std::size_t n, double* out);
// Whether no record of the program can reach the depth limit now (evaluations from inside a
// hook start deeper).
inline bool ExprDepthAllowsFastPaths(const LVRUTLExprProgram::Code& code) {
    return ThreadSlot<ExprEvalDepth>().levels + code.depth <= kExprMaxTreeDepth;
}
// Whether the block and record executors, and the machine code, may run now: the program calls
// no walker, and no record can reach the depth limit.
inline bool ExprFastPathsAllowed(const LVRUTLExprProgram::Code& code) {
    return !code.callsWalker && ExprDepthAllowsFastPaths(code);
}

// Record first of the slots' blocks as the walker evaluates it, with its reports: false when it
// fails. *out receives the result.
bool ExprRunExact(const LVRUTLExprProgram::Code& code, LVRUTLExprProgramState::Registers& state,
                  void* ctx, std::size_t first, double* out);

// A real read as type (bool, int or real), by the value table.
double ExprReadRealAs(LVRUTL_EXPR_TYPE type, double x);

// One instruction's value for one record, the walker's handlers doing the work: false when it
// fails (after their report). x holds the operands.
bool ExprComputeStep(const ExprInstruction& in, const ExprEvalScope& scope, const double* x,
                     int outer, double* out);

}  // namespace lvrutl::internal

namespace lvrutl::internal {

// Fills code's instructions from code.tree (ExprProgramCompile.cpp), and then, for a program
// that calls no walker, its record code and block steps; false, with the reason in *reason when
// non-null, for a tree that cannot be compiled.
bool ExprCompileProgram(LVRUTLExprProgram::Code& code, std::string* reason);

// Fills code's blockSteps from its instructions (ExprProgramBlockPlan.cpp): each instruction the
// block executor runs, with the pairs that it may run as one loop fused.
void ExprPlanBlockSteps(LVRUTLExprProgram::Code& code);
// Fills code.record from code.instructions (ExprProgramRecord.cpp), in one pass.
void ExprTranslateRecord(LVRUTLExprProgram::Code& code);
// Translates code.record into machine code (ExprNativeX64.cpp), filling code.nativePages and
// code.native; false, with both left empty, for a program that has no record code, has a step
// the translation has no form for, or runs where no machine code is written (a build without
// LVRUTL_NATIVE_CODE: ExprNativeAbsent.cpp; a processor other than x86-64).
bool ExprTranslateNative(LVRUTLExprProgram::Code& code);

}  // namespace lvrutl::internal
