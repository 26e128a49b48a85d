#include "ProgramBenchmarks.h"

#include <muParser.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace lvrbench {
namespace {

// Bulk mode reads each variable as an array; binding one again makes the parser read its text
// anew, so there is one parser per formula text and set of columns, bound once.
struct BulkParser {
    mu::Parser parser;
};

using BulkKey = std::pair<std::string, const double*>;

}  // namespace

bool MuparserBulk(const char* text, const double* a, const double* b, const double* c,
                  std::size_t n, double* out, std::string* why) {
    static std::map<BulkKey, std::unique_ptr<BulkParser>> parsers;
    std::unique_ptr<BulkParser>& bulk = parsers[BulkKey(text, a)];
    try {
        if (bulk == nullptr) {
            bulk = std::make_unique<BulkParser>();
            bulk->parser.DefineVar("a", const_cast<double*>(a));
            bulk->parser.DefineVar("b", const_cast<double*>(b));
            bulk->parser.DefineVar("c", const_cast<double*>(c));
            bulk->parser.SetExpr(text);
        }
        bulk->parser.Eval(out, static_cast<int>(n));
    } catch (const mu::Parser::exception_type& error) {
        *why = "muparser: " + error.GetMsg();
        bulk.reset();
        return false;
    }
    return true;
}

}  // namespace lvrbench
