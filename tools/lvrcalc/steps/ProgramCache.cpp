#include "steps/ProgramCache.h"

#include "steps/ColumnBlock.h"
#include "steps/JobPlan.h"
#include "steps/RecordHost.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <algorithm>

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

ProgramContext& Context(void* ctx) {
    return *static_cast<ProgramContext*>(ctx);
}

LVRUTL_EXPR_TYPE SignatureType(const ProgramContext& context, const char* name) {
    const auto found = context.positions->find(name);
    return found == context.positions->end() ? LVRUTL_TYPE_UNSET : context.types[found->second];
}

LVRUTL_EXPR_TYPE VariableType(void* ctx, const char* name, void** data) {
    const ProgramContext& context = Context(ctx);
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
    if (!IsNumberType(SignatureType(context, name))) {
        return LVRUTLExprProgram::kNotBound;
    }
    return static_cast<int>(context.positions->at(name));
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

bool DependsOnOrder(const LVRUTL_EXPR* node) {
    switch (node->op) {
        case LVRUTL_OP_FRANDOM:
        case LVRUTL_OP_SRANDOM:
        case LVRUTL_OP_CPUTIME:
        case LVRUTL_OP_ELAPSEDTIME:
        case LVRUTL_OP_TIME:
        case LVRUTL_OP_SYSTEM:
            return true;
        default:
            // A variable that BindNames left without a position has a computed name.
            return node->op == LVRUTL_OP_VAR && node->data == nullptr;
    }
}

bool AnyNode(const LVRUTL_EXPR* node, bool (*test)(const LVRUTL_EXPR*)) {
    if (node == nullptr) {
        return false;
    }
    if (test(node)) {
        return true;
    }
    return std::any_of(node->args.begin(), node->args.end(),
                       [test](const LVRUTL_EXPR* child) { return AnyNode(child, test); });
}

// The codes that convert each of their operands to a real before anything else, as ExprValueReal
// converts it.
bool ReadsReals(LVRUTL_EXPR_OP op) {
    switch (op) {
        case LVRUTL_OP_NEGATE:
        case LVRUTL_OP_POW:
        case LVRUTL_OP_MUL:
        case LVRUTL_OP_DIV:
        case LVRUTL_OP_MOD:
        case LVRUTL_OP_ADD:
        case LVRUTL_OP_SUB:
        case LVRUTL_OP_REAL:
        case LVRUTL_OP_SQRT:
        case LVRUTL_OP_EXP:
        case LVRUTL_OP_LOG:
        case LVRUTL_OP_LOG10:
            return true;
        default:
            return false;
    }
}

// BindNames keeps a literal-named variable's position plus one in its data word. reader is the
// code that takes node's value, parentheses looked through; null at the root.
void CollectReads(const LVRUTL_EXPR* node, const LVRUTL_EXPR* reader,
                  std::vector<ProgramCache::Read>& reads) {
    if (node == nullptr) {
        return;
    }
    if (node->op == LVRUTL_OP_VAR && node->data != nullptr) {
        const auto position = reinterpret_cast<std::size_t>(node->data) - 1;
        reads.push_back({position, reader != nullptr && ReadsReals(reader->op)});
    }
    const LVRUTL_EXPR* childReader = node->op == LVRUTL_OP_IDENTITY ? reader : node;
    for (const LVRUTL_EXPR* child : node->args) {
        CollectReads(child, childReader, reads);
    }
}

// One read per position, as a real only when every occurrence is.
std::vector<ProgramCache::Read> Merge(std::vector<ProgramCache::Read> reads) {
    std::sort(reads.begin(), reads.end(),
              [](const ProgramCache::Read& a, const ProgramCache::Read& b) {
                  return a.position < b.position;
              });
    std::vector<ProgramCache::Read> merged;
    for (const ProgramCache::Read& read : reads) {
        if (!merged.empty() && merged.back().position == read.position) {
            merged.back().asReal = merged.back().asReal && read.asReal;
        } else {
            merged.push_back(read);
        }
    }
    return merged;
}

}  // namespace

bool EvaluatesInAnyOrder(const JobPlan& plan) {
    for (std::size_t i = 0; i < plan.ExpressionCount(); ++i) {
        if (AnyNode(plan.Expression(i).expression.tree(), &DependsOnOrder)) {
            return false;
        }
    }
    return true;
}

ProgramCache::ProgramCache(const JobPlan& plan, const RecordHost& host)
    : plan_(plan), positionCount_(host.size()) {
    for (std::size_t p = 0; p < host.size(); ++p) {
        positions_.emplace(host.name(p), p);
    }
    for (std::size_t i = 0; i < plan.ExpressionCount(); ++i) {
        std::vector<Read> reads;
        CollectReads(plan.Expression(i).expression.tree(), nullptr, reads);
        reads_.push_back(Merge(std::move(reads)));
    }
}

ProgramCache::~ProgramCache() = default;

ProgramCache::Compiled ProgramCache::Find(std::size_t expression,
                                          const std::vector<LVRUTL_EXPR_TYPE>& types) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<Entry>& entry = entries_[{expression, types}];
    if (!entry) {
        // Compiled in place: the program keeps the address of the entry's context.
        entry = std::make_unique<Entry>();
        Compile(expression, types, *entry);
    }
    return {entry->program.get(), entry->type};
}

void ProgramCache::Compile(std::size_t expression, const std::vector<LVRUTL_EXPR_TYPE>& types,
                           Entry& entry) const {
    entry.context.positions = &positions_;
    entry.context.types.assign(positionCount_, LVRUTL_TYPE_UNSET);
    for (std::size_t i = 0; i < types.size(); ++i) {
        entry.context.types[reads_[expression][i].position] = types[i];
    }
    LVRUTL_EXPR* tree = plan_.Expression(expression).expression.tree();
    LVRUTL_EXPR_BINDER binder;
    binder.Column = &Column;
    binder.Seek = &Seek;
    entry.program = LVRUTLExprProgram::Compile(&g_hooks, &entry.context, tree, binder, nullptr);
    if (!entry.program || entry.program->CallsWalker()) {
        entry.program.reset();
        return;
    }
    LVRUTLExprValue* chain = nullptr;
    entry.type = LVR::ExprEvalType(&g_hooks, &entry.context, tree, &chain);
    LVR::ExprCleanup(&chain);
    if (!IsNumberType(entry.type)) {
        entry.program.reset();
    }
}

}  // namespace lvrcalc
