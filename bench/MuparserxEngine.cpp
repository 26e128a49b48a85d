/*
 * Evaluates the benchmark formulas with muparserx. Prepare binds four values to the parser's
 * variables, adds the format function and runs the formula once; EvaluateRecord then overwrites
 * the bound values from a record and evaluates again. Prepare has to succeed first, since it also
 * settles whether the result is read as a real or as a text.
 */
#include "BenchEngine.h"

#include <mpParser.h>

#include <charconv>

namespace lvrbench {
namespace {

// format(x, p): x with p decimals, the function that S1 calls and muparserx lacks.
class FormatFunction : public mup::ICallback {
public:
    FormatFunction() : ICallback(mup::cmFUNC, "format", 2) {}

    void Eval(mup::ptr_val_type& ret, const mup::ptr_val_type* args, int) override {
        char digits[64];
        // to_chars writes no terminating null, so the string below is built from the range that
        // ends at written.ptr: 2.5 with 2 decimals gives the four characters 2.50.
        const auto written =
            std::to_chars(digits, digits + sizeof digits, args[0]->GetFloat(),
                          std::chars_format::fixed, static_cast<int>(args[1]->GetInteger()));
        *ret = mup::string_type(digits, written.ptr);
    }
    const mup::char_type* GetDesc() const override { return "format(x, p)"; }
    mup::IToken* Clone() const override { return new FormatFunction(*this); }
};

// muparserx, the peer with texts and dynamic types: its variables are bound values that the host
// assigns from the record before each evaluation.
class MuparserxEngine : public RecordLoopEngine<MuparserxEngine> {
public:
    bool Prepare(const BenchFormula& formula, std::string* why) override {
        if (formula.muparserx == nullptr) {
            *why = "muparserx cannot express it";
            return false;
        }
        try {
            parser_.DefineVar("a", mup::Variable(&a_));
            parser_.DefineVar("b", mup::Variable(&b_));
            parser_.DefineVar("c", mup::Variable(&c_));
            parser_.DefineVar("name", mup::Variable(&name_));
            parser_.DefineFun(new FormatFunction);
            parser_.SetExpr(formula.muparserx);
            // A trial evaluation on the initial values, so that a formula muparserx rejects fails
            // here, where the error is caught, and not in EvaluateRecord, which has no handler.
            parser_.Eval();
        } catch (const mup::ParserError& error) {
            *why = "muparserx: " + error.GetMsg();
            return false;
        }
        text_ = formula.IsText();
        return true;
    }

    bool EvaluateRecord(const BenchRecord& record, BenchResult* result) {
        a_ = record.a;
        b_ = record.b;
        c_ = record.c;
        if (!text_) {
            result->real = parser_.Eval().GetFloat();
            return true;
        }
        // Only text formulas pay for this string copy; the length is passed along, so the copy
        // does not depend on a terminator.
        name_ = mup::string_type(record.name.ConvertToChar(),
                                 static_cast<std::size_t>(record.name.GetLengthInByte()));
        result->text = parser_.Eval().GetString();
        return true;
    }

private:
    mup::ParserX parser_{mup::pckALL_NON_COMPLEX};
    mup::Value a_{1.0};
    mup::Value b_{1.0};
    mup::Value c_{1.0};
    mup::Value name_{mup::string_type("DDH-0001")};
    bool text_ = false;
};

}  // namespace

std::unique_ptr<BenchEngine> MakeMuparserxEngine() {
    return std::make_unique<MuparserxEngine>();
}

}  // namespace lvrbench
