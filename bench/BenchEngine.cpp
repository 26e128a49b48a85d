/*
 * Keeps the ordered table of engine factories, and an engine that refuses all work so that callers
 * handle an absent peer like one that rejects a formula.
 */
#include "BenchEngine.h"

namespace lvrbench {
namespace {

class AbsentEngine : public BenchEngine {
public:
    explicit AbsentEngine(const char* why) : why_(why) {}

    bool Prepare(const BenchFormula&, std::string* why) override {
        *why = why_;
        return false;
    }
    bool Evaluate(const BenchRecord&, BenchResult*) override { return false; }
    bool EvaluateAll(const std::vector<BenchRecord>&, double*) override { return false; }

private:
    // Borrowed, not copied: the characters must outlive the engine, as a string literal does.
    const char* why_;
};

}  // namespace

std::unique_ptr<BenchEngine> MakeAbsentEngine(const char* why) {
    return std::make_unique<AbsentEngine>(why);
}

const std::vector<EngineKind>& EngineKinds() {
    // Holds factories only, so listing the kinds constructs no engine.
    static const std::vector<EngineKind> kinds = {
        {"lvrutl", "LVRUTLCommon", MakeLvrutlEngine},
        {"muparser", "muparser", MakeMuparserEngine},
        {"muparserx", "muparserx", MakeMuparserxEngine},
        {"exprtk", "exprtk", MakeExprtkEngine},
        {"tinyexpr", "tinyexpr", MakeTinyexprEngine},
        {"cxx", "compiled C++", MakeCompiledEngine},
    };
    return kinds;
}

}  // namespace lvrbench
