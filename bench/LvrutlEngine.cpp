#include "BenchEngine.h"
#include "BenchHost.h"

namespace lvrbench {
namespace {

using LVR = LVRUTLExpression;

// This library: the formula parsed once, then evaluated with the typed entry point that a host
// uses for its result, every evaluation drawing from the host's one chain.
class LvrutlEngine : public RecordLoopEngine<LvrutlEngine> {
public:
    ~LvrutlEngine() override { LVR::ExprDestroy(host_.hooks(), host_.ctx(), tree_); }

    bool Prepare(const BenchFormula& formula, std::string* why) override {
        const char* cursor = formula.text;
        if (!LVR::ExprValidate(host_.hooks(), host_.ctx(), &cursor, &tree_)) {
            *why = std::string("ExprValidate stops at: ") + cursor;
            return false;
        }
        text_ = formula.IsText();
        return true;
    }

    bool EvaluateRecord(const BenchRecord& record, BenchResult* result) {
        host_.SetRecord(&record);
        if (!text_) {
            return LVR::ExprEvalReal(host_.hooks(), host_.ctx(), tree_, &result->real,
                                     host_.chain());
        }
        if (!LVR::ExprEvalString(host_.hooks(), host_.ctx(), tree_, textResult_, host_.chain())) {
            return false;
        }
        result->text = std::string_view(textResult_.ConvertToChar(),
                                        static_cast<std::size_t>(textResult_.GetLengthInByte()));
        return true;
    }

private:
    BenchHost host_;
    LVRUTL_EXPR* tree_ = nullptr;
    bool text_ = false;
    ZURUnicodeString textResult_;  // kept across records, as a host keeps its output field
};

}  // namespace

std::unique_ptr<BenchEngine> MakeLvrutlEngine() {
    return std::make_unique<LvrutlEngine>();
}

}  // namespace lvrbench
