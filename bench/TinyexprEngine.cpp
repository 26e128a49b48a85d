#include "BenchEngine.h"

#include <tinyexpr.h>

#include <string>

namespace lvrbench {
namespace {

// max(x, y) as this library computes it, which tinyexpr lacks: E1 calls it.
double Max(double x, double y) {
    return y > x ? y : x;
}

// tinyexpr with its variables bound by address: the host copies the record's values into the
// bound doubles, then evaluates the compiled tree. tinyexpr has no texts, comparisons or
// conditional.
class TinyexprEngine : public RecordLoopEngine<TinyexprEngine> {
public:
    ~TinyexprEngine() override { te_free(expression_); }

    bool Prepare(const BenchFormula& formula, std::string* why) override {
        if (formula.tinyexpr == nullptr) {
            *why = "tinyexpr has no texts, comparisons or conditional";
            return false;
        }
        const te_variable variables[] = {
            {"a", &reals_.a, TE_VARIABLE, nullptr},
            {"b", &reals_.b, TE_VARIABLE, nullptr},
            {"c", &reals_.c, TE_VARIABLE, nullptr},
            {"max", reinterpret_cast<const void*>(&Max), TE_FUNCTION2 | TE_FLAG_PURE, nullptr},
        };
        int error = 0;
        expression_ = te_compile(formula.tinyexpr, variables, 4, &error);
        if (expression_ == nullptr) {
            *why = "tinyexpr stops at character " + std::to_string(error);
            return false;
        }
        return true;
    }

    bool EvaluateRecord(const BenchRecord& record, BenchResult* result) {
        reals_.Take(record);
        result->real = te_eval(expression_);
        return true;
    }

private:
    BoundReals reals_;
    te_expr* expression_ = nullptr;
};

}  // namespace

std::unique_ptr<BenchEngine> MakeTinyexprEngine() {
    return std::make_unique<TinyexprEngine>();
}

}  // namespace lvrbench
