#include "BenchEngine.h"

#include <exprtk.hpp>

namespace lvrbench {
namespace {

// exprtk with its variables bound by reference: the host copies the record's values into the
// bound doubles, then evaluates the compiled expression. exprtk's texts are not benchmarked.
class ExprtkEngine : public RecordLoopEngine<ExprtkEngine> {
public:
    bool Prepare(const BenchFormula& formula, std::string* why) override {
        if (formula.exprtk == nullptr) {
            *why = "exprtk's texts are not benchmarked";
            return false;
        }
        symbols_.add_variable("a", reals_.a);
        symbols_.add_variable("b", reals_.b);
        symbols_.add_variable("c", reals_.c);
        expression_.register_symbol_table(symbols_);
        exprtk::parser<double> parser;
        if (!parser.compile(formula.exprtk, expression_)) {
            *why = "exprtk: " + parser.error();
            return false;
        }
        return true;
    }

    bool EvaluateRecord(const BenchRecord& record, BenchResult* result) {
        reals_.Take(record);
        result->real = expression_.value();
        return true;
    }

private:
    BoundReals reals_;
    exprtk::symbol_table<double> symbols_;
    exprtk::expression<double> expression_;
};

}  // namespace

std::unique_ptr<BenchEngine> MakeExprtkEngine() {
    return std::make_unique<ExprtkEngine>();
}

}  // namespace lvrbench
