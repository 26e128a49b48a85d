/*
 * Turns the plan's expression trees into programs that run over columns of numbers, and works out
 * which columns those are. The constructor collects the positions each step reads and merges them
 * into one sorted column list, which the binder callbacks and Compile both search by position.
 * Find looks up or builds an entry under a mutex. The same hooks serve two phases: while a program
 * is compiled the context has no host and answers from the signature's types, and while it runs
 * the context's host answers.
 */
#include "steps/ProgramCache.h"

#include "steps/ColumnBlock.h"
#include "steps/HostFunctions.h"
#include "steps/JobPlan.h"
#include "steps/RecordHost.h"

#include "LVRUTLCommon/expression/LVRUTLExprAnalysis.h"
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <algorithm>

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

ProgramContext& Context(void* ctx) {
    return *static_cast<ProgramContext*>(ctx);
}

LVRUTL_EXPR_TYPE SignatureType(const ProgramContext& context, const char* name) {
    std::size_t column = 0;
    return context.cache->ColumnOf(name, &column) ? context.types[column] : LVRUTL_TYPE_UNSET;
}

LVRUTL_EXPR_TYPE VariableType(void* ctx, const char* name, void** data) {
    const ProgramContext& context = Context(ctx);
    // A null host means compilation is under way: there are no values yet, so the type comes from
    // the signature, and VariableEval has nothing to give.
    if (context.host == nullptr) {
        return SignatureType(context, name);
    }
    return context.host->hooks()->VariableType(context.host->ctx(), name, data);
}

LVRUTLExprValue* VariableEval(void* ctx, const char* name, void** data, LVRUTLExprValue** chain) {
    const ProgramContext& context = Context(ctx);
    if (context.host == nullptr) {
        return nullptr;
    }
    return context.host->hooks()->VariableEval(context.host->ctx(), name, data, chain);
}

int Column(void* ctx, const char* name) {
    const ProgramContext& context = Context(ctx);
    std::size_t column = 0;
    // A column is bound only if its signature type is a number. One that the expression does not
    // read still has the unset type from Compile and is refused here too.
    if (!context.cache->ColumnOf(name, &column) ||
        !LVRUTLExprAnalysis::IsNumberType(context.types[column])) {
        return LVRUTLExprProgram::kNotBound;
    }
    return static_cast<int>(column);
}

void Seek(void* ctx, std::size_t record) {
    const ProgramContext& context = Context(ctx);
    if (context.host != nullptr) {
        context.host->SeekRecord(record);
    }
}

LVRUTL_EXPR_HOOKS MakeHooks() {
    LVRUTL_EXPR_HOOKS hooks;
    hooks.VariableType = &VariableType;
    hooks.VariableEval = &VariableEval;
    return hooks;
}

// Shared by every program: a program keeps the hooks record it was compiled with.
LVRUTL_EXPR_HOOKS g_hooks = MakeHooks();

// A variable that BindNames left without a position has a computed name, which may reach a
// column computed later.
bool HasComputedName(const LVRUTL_EXPR* node) {
    if (node == nullptr) {
        return false;
    }
    if (node->op == LVRUTL_OP_VAR && node->data == nullptr) {
        return true;
    }
    return std::any_of(node->args.begin(), node->args.end(), &HasComputedName);
}

// BindNames keeps a literal-named variable's position plus one in its data word; the names the
// tree reads are the host's.
std::vector<ProgramCache::Read> ReadsOf(const LVRUTL_EXPR* tree, const RecordHost& host) {
    std::vector<ProgramCache::Read> reads;
    for (const LVRUTLExprAnalysis::VariableRead& read :
         LVRUTLExprAnalysis::VariableReads(tree, false)) {
        std::size_t position = 0;
        // A name that the host does not hold gets no entry, so it has no place in the signature
        // either.
        if (host.Find(read.name, &position)) {
            reads.push_back({position, read.onlyAsReal});
        }
    }
    // This order is a contract: the types given to Find are matched to these reads by index.
    std::sort(reads.begin(), reads.end(),
              [](const ProgramCache::Read& a, const ProgramCache::Read& b) {
                  return a.position < b.position;
              });
    return reads;
}

}  // namespace

bool EvaluatesInAnyOrder(const JobPlan& plan) {
    for (const PlannedStep& step : plan.steps) {
        const LVRUTL_EXPR* tree = step.expression.tree();
        if (LVRUTLExprAnalysis::AnyVariesBetweenEvaluations(tree) || HasComputedName(tree) ||
            CallsPrevious(tree)) {
            return false;
        }
    }
    return true;
}

// Steps that read positions {2, 5} and {0, 5} give the columns {0, 2, 5}, so position 5 is column
// 2 for every program. The list must stay sorted and without duplicates, because ColumnOf and
// Compile find a column by binary search.
ProgramCache::ProgramCache(const JobPlan& plan, const RecordHost& host) : plan_(plan), host_(host) {
    for (const PlannedStep& step : plan.steps) {
        reads_.push_back(ReadsOf(step.expression.tree(), host));
        for (const Read& read : reads_.back()) {
            columns_.push_back(read.position);
        }
    }
    std::sort(columns_.begin(), columns_.end());
    columns_.erase(std::unique(columns_.begin(), columns_.end()), columns_.end());
}

bool ProgramCache::ColumnOf(const char* name, std::size_t* column) const {
    std::size_t position = 0;
    if (!host_.Find(name, &position)) {
        return false;
    }
    const auto found = std::lower_bound(columns_.begin(), columns_.end(), position);
    // lower_bound gives the first position that is not smaller, which may be another one: with
    // columns {0, 2, 5}, position 3 lands on 5 and must be refused.
    if (found == columns_.end() || *found != position) {
        return false;
    }
    *column = static_cast<std::size_t>(found - columns_.begin());
    return true;
}

ProgramCache::~ProgramCache() = default;

ProgramCache::Compiled ProgramCache::Find(std::size_t expression,
                                          const std::vector<LVRUTL_EXPR_TYPE>& types) {
    // Held through the compilation as well, so two threads that ask for the same signature compile
    // it once, and the second finds the finished entry.
    const std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<Entry>& entry = entries_[{expression, types}];
    if (!entry) {
        // Compiled in place: the program keeps the address of the entry's context.
        entry = std::make_unique<Entry>();
        Compile(expression, types, *entry);
    }
    // A rejected expression keeps its entry with a null program, so it is not compiled again for
    // the same types.
    return {entry->program.get(), entry->type};
}

void ProgramCache::Compile(std::size_t expression, const std::vector<LVRUTL_EXPR_TYPE>& types,
                           Entry& entry) const {
    entry.context.cache = this;
    entry.context.types.assign(columns_.size(), LVRUTL_TYPE_UNSET);
    for (std::size_t i = 0; i < types.size(); ++i) {
        const std::size_t position = reads_[expression][i].position;
        // The search always hits, since the constructor put each read position into columns_.
        // Columns that this expression does not read keep the unset type.
        const auto column = std::lower_bound(columns_.begin(), columns_.end(), position);
        entry.context.types[static_cast<std::size_t>(column - columns_.begin())] = types[i];
    }
    LVRUTL_EXPR* tree = plan_.steps[expression].expression.tree();
    LVRUTL_EXPR_BINDER binder;
    binder.Column = &Column;
    binder.Seek = &Seek;
    entry.program = LVRUTLExprProgram::Compile(&g_hooks, &entry.context, tree, binder, nullptr);
    if (!entry.program || entry.program->CallsWalker()) {
        entry.program.reset();
        return;
    }
    LVRUTLExprValue* chain = nullptr;
    // The context still has no host here, so the type is derived from the signature alone. The
    // chain is local and is cleaned up at once, whatever the type turns out to be.
    entry.type = LVR::ExprEvalType(&g_hooks, &entry.context, tree, &chain);
    LVR::ExprCleanup(&chain);
    if (!LVRUTLExprAnalysis::IsNumberType(entry.type)) {
        entry.program.reset();
    }
}

}  // namespace lvrcalc
