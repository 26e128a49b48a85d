#include "BenchEngine.h"

namespace lvrbench {
namespace {

// The floor: the formula as the compiler builds it, reached through the same interface as the
// other engines so that the harness's own cost is in every column alike.
class CompiledEngine : public RecordLoopEngine<CompiledEngine> {
public:
    bool Prepare(const BenchFormula& formula, std::string*) override {
        formula_ = &formula;
        return true;
    }

    bool EvaluateRecord(const BenchRecord& record, BenchResult* result) {
        if (formula_->IsText()) {
            result->text = formula_->compiledText(record, &buffer_);
            return true;
        }
        result->real = formula_->compiled(record);
        return true;
    }

private:
    const BenchFormula* formula_ = nullptr;
    std::string buffer_;
};

}  // namespace

std::unique_ptr<BenchEngine> MakeCompiledEngine() {
    return std::make_unique<CompiledEngine>();
}

}  // namespace lvrbench
