// ProgramCache: the compiled programs of a --csv run's expressions, one per expression and type
// signature (the types that the host positions it reads hold over a block of records), compiled
// on first demand from the plan's trees and kept for the run. A program is only handed out when
// it computes everything itself, without calling back into the walker. The cache must outlive
// the programs' states; Find may be called from any number of threads at once, and the programs
// it hands out are shared by them all.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExprProgram.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lvrcalc {

class RecordHost;
struct JobPlan;

// Whether the plan's expressions may be evaluated expression by expression over a block of
// records rather than record by record: none of them names a variable by a computed name (which
// may reach a column computed later) or calls what depends on the order of the calls (random
// numbers, the clocks, system).
bool EvaluatesInAnyOrder(const JobPlan& plan);

class ProgramCache;

// What the hooks of a program see: while compiling, the cache and the types of a signature;
// while evaluating (the context of an evaluator's states), the evaluator's host, which the
// binder seeks to the record of the block that the program is at.
struct ProgramContext {
    const ProgramCache* cache = nullptr;
    std::vector<LVRUTL_EXPR_TYPE> types;  // per column of the cache
    RecordHost* host = nullptr;
};

class ProgramCache {
public:
    struct Compiled {
        const LVRUTLExprProgram* program = nullptr;  // null: the walker evaluates the expression
        LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;   // the tree's type, which the walker gives
    };

    // host is the plan's host, holding every variable at the positions the trees are bound to.
    ProgramCache(const JobPlan& plan, const RecordHost& host);
    ~ProgramCache();
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;

    // A host position that an expression reads; asReal when the walker reads every occurrence
    // only as a real (an operand of arithmetic or of a numeric function), so that a program may
    // read it as a real column whatever the types of its values.
    struct Read {
        std::size_t position;
        bool asReal;
    };

    // The host positions that expression reads, in increasing order.
    const std::vector<Read>& Reads(std::size_t expression) const { return reads_[expression]; }
    // The host positions that any expression reads, in increasing order: the columns that
    // programs read, numbered by their index here.
    const std::vector<std::size_t>& Columns() const { return columns_; }
    // The column of the variable called name; false when no expression reads it.
    bool ColumnOf(const char* name, std::size_t* column) const;
    // The program of expression for the types its Reads positions hold (in that order).
    Compiled Find(std::size_t expression, const std::vector<LVRUTL_EXPR_TYPE>& types);

private:
    struct Entry {
        ProgramContext context;
        std::unique_ptr<LVRUTLExprProgram> program;
        LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    };

    void Compile(std::size_t expression, const std::vector<LVRUTL_EXPR_TYPE>& types,
                 Entry& entry) const;

    const JobPlan& plan_;
    const RecordHost& host_;
    std::vector<std::vector<Read>> reads_;  // per expression
    std::vector<std::size_t> columns_;
    std::mutex mutex_;
    std::map<std::pair<std::size_t, std::vector<LVRUTL_EXPR_TYPE>>, std::unique_ptr<Entry>>
        entries_;
};

}  // namespace lvrcalc
