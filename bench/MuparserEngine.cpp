#include "BenchEngine.h"

#include <muParser.h>

namespace lvrbench {
namespace {

// muparser with its variables bound by pointer: the host copies the record's values into the
// bound doubles, then evaluates. muparser knows no text values.
class MuparserEngine : public RecordLoopEngine<MuparserEngine> {
public:
    bool Prepare(const BenchFormula& formula, std::string* why) override {
        if (formula.muparser == nullptr) {
            *why = "muparser has no text values";
            return false;
        }
        try {
            parser_.DefineVar("a", &reals_.a);
            parser_.DefineVar("b", &reals_.b);
            parser_.DefineVar("c", &reals_.c);
            parser_.SetExpr(formula.muparser);
            parser_.Eval();
        } catch (const mu::Parser::exception_type& error) {
            *why = "muparser: " + error.GetMsg();
            return false;
        }
        return true;
    }

    bool EvaluateRecord(const BenchRecord& record, BenchResult* result) {
        reals_.Take(record);
        result->real = parser_.Eval();
        return true;
    }

private:
    mu::Parser parser_;
    BoundReals reals_;
};

}  // namespace

std::unique_ptr<BenchEngine> MakeMuparserEngine() {
    return std::make_unique<MuparserEngine>();
}

}  // namespace lvrbench
