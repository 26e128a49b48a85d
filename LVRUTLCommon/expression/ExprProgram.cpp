// Compiled programs as hosts use them: compiling, the states, and the record and column paths,
// which pick the block executor where it may run and redo failed blocks with the exact one.
#include "LVRUTLCommon/expression/LVRUTLExprProgram.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprProgramCode.h"

#include <algorithm>
#include <atomic>

namespace in = lvrutl::internal;

namespace {

constexpr std::size_t kBlock = LVRUTLExprProgram::kBlockRecords;

// Whether Compile translates programs into machine code; a switch for tests and benchmarks.
std::atomic<bool> nativeCode{true};

// The columns' slots at record first of each column.
void PointColumns(const LVRUTLExprProgram::Code& code, LVRUTLExprProgramState::Registers& state,
                  const double* const* columns, std::size_t first) {
    for (int c = 0; c < code.columns; ++c)
        state.slots[code.ColumnSlot(c)] = columns[c] + first;
}

// Asks the cache for the records of the block after first, which the block executor reads in
// bursts that the hardware's own prefetching is slow to follow, and for out's lines there.
void PrefetchNextBlock(const LVRUTLExprProgram::Code& code, const double* const* columns,
                       const double* out, std::size_t first, std::size_t count) {
    const std::size_t next = first + kBlock;
    if (next >= count)
        return;
    const std::size_t last = std::min(next + kBlock, count);
    constexpr std::size_t kLine = 64 / sizeof(double);
    for (std::size_t i = next; i < last; i += kLine) {
        for (int c = 0; c < code.columns; ++c)
            __builtin_prefetch(columns[c] + i);
        __builtin_prefetch(out + i, 1);
    }
}

}  // namespace

LVRUTLExprProgram::LVRUTLExprProgram(std::unique_ptr<Code> code) : code_(std::move(code)) {}

LVRUTLExprProgram::~LVRUTLExprProgram() = default;

std::unique_ptr<LVRUTLExprProgram> LVRUTLExprProgram::Compile(LVRUTL_EXPR_HOOKS* hooks, void* ctx,
                                                              LVRUTL_EXPR* tree,
                                                              const LVRUTL_EXPR_BINDER& binder,
                                                              std::string* reason, Path path) {
    auto code = std::make_unique<Code>();
    code->hooks = hooks;
    code->ctx = ctx;
    code->tree = tree;
    code->binder = binder;
    code->byWalker = path == Path::kWalker;
    if (tree == nullptr) {
        if (reason != nullptr)
            *reason = "there is no tree";
        return nullptr;
    }
    if (!in::ExprCompileProgram(*code, reason))
        return nullptr;
    if (nativeCode.load(std::memory_order_relaxed))
        in::ExprTranslateNative(*code);
    return std::unique_ptr<LVRUTLExprProgram>(new LVRUTLExprProgram(std::move(code)));
}

int LVRUTLExprProgram::Columns() const {
    return code_->columns;
}

bool LVRUTLExprProgram::CallsWalker() const {
    return code_->callsWalker;
}

bool LVRUTLExprProgram::RunsNativeCode() const {
    return code_->native != nullptr;
}

void LVRUTLExprProgram::SetNativeCode(bool enabled) {
    nativeCode.store(enabled, std::memory_order_relaxed);
}

std::size_t LVRUTLExprProgram::EvalColumns(LVRUTLExprProgramState& state,
                                           const double* const* columns, std::size_t count,
                                           double* out, bool* failed) const {
    LVRUTLExprProgramState::Registers& registers = *state.registers_;
    const bool blocks = in::ExprFastPathsAllowed(*code_);
    std::size_t failures = 0;
    for (std::size_t first = 0; first < count; first += kBlock) {
        const std::size_t n = std::min(kBlock, count - first);
        PointColumns(*code_, registers, columns, first);
        if (blocks)
            PrefetchNextBlock(*code_, columns, out, first, count);
        if (blocks && in::ExprRunBlock(*code_, registers, n, out + first)) {
            if (failed != nullptr)
                std::fill(failed + first, failed + first + n, false);
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Only a record that may reach the hooks is sought: a program without walker calls
            // redoes its failed blocks without them.
            if (!blocks && code_->binder.Seek != nullptr)
                code_->binder.Seek(state.ctx_, first + i);
            const bool ok = in::ExprRunExact(*code_, registers, state.ctx_, i, &out[first + i]);
            failures += ok ? 0 : 1;
            if (failed != nullptr)
                failed[first + i] = !ok;
        }
    }
    return failures;
}

LVRUTLExprProgramState::LVRUTLExprProgramState(const LVRUTLExprProgram& program, void* ctx)
    : ctx_(ctx), registers_(std::make_unique<Registers>()) {
    const LVRUTLExprProgram::Code& code = *program.code_;
    Registers& registers = *registers_;
    const std::size_t filled = code.registers + code.constants.size();
    registers.storage.assign(filled * kBlock, 0.0);
    registers.slots.assign(code.Slots(), nullptr);
    for (std::size_t s = 0; s < filled; ++s)
        registers.slots[s] = registers.storage.data() + s * kBlock;
    // At least one value, which unused operands read.
    registers.record.assign(std::max<std::size_t>(code.Slots(), 1), 0.0);
    std::copy(code.constants.begin(), code.constants.end(),
              registers.record.begin() + code.ConstantSlot(0));
    for (std::size_t k = 0; k < code.constants.size(); ++k) {
        double* block = registers.storage.data() + code.ConstantSlot(k) * kBlock;
        std::fill(block, block + kBlock, code.constants[k]);
    }
}

LVRUTLExprProgramState::~LVRUTLExprProgramState() {
    LVRUTLExpression::ExprCleanup(&registers_->chain);
}
