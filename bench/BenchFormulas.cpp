#include "BenchFormulas.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace lvrbench {
namespace {

double E1(const BenchRecord& r) {
    return std::max(r.a, 2.0) * 3;
}

double E2(const BenchRecord& r) {
    return r.a + r.b * 2.5 - r.c / 4;
}

double E3(const BenchRecord& r) {
    return std::sqrt(r.a * r.a + r.b * r.b) + std::sin(r.c) * std::cos(r.a);
}

double E4(const BenchRecord& r) {
    return r.a > r.b ? r.a * 2 : r.b - 1;
}

double E5(const BenchRecord& r) {
    return ((r.a + 1) * (r.b + 2) * (r.c + 3)) / (r.a + r.b + r.c + 1);
}

// The name, a dash and a with two decimals, as format(a, 2) prints it.
std::string_view S1(const BenchRecord& r, std::string* buffer) {
    buffer->assign(r.name.ConvertToChar(), static_cast<std::size_t>(r.name.GetLengthInByte()));
    buffer->push_back('-');
    char digits[64];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, r.a, std::chars_format::fixed, 2);
    buffer->append(digits, written.ptr);
    return *buffer;
}

double L1(const BenchRecord& r) {
    const double a = r.a;
    const double b = r.b;
    const double c = r.c;
    return std::max(a, 2.0) * 3 + a * b - c / 4 + 2.5 * b + std::sqrt(a * a + b * b) +
           std::sin(c) * std::cos(a) + (a > b ? a * 2 : b - 1) +
           ((a + 1) * (b + 2) * (c + 3)) / (a + b + c + 1) + std::min({a, b, c}) -
           std::fabs(a - c) * 0.5 + std::cos(b) / (c + 1);
}

// L1 mixes the constructs of E1-E5 with min, abs and a further quotient: 40 operands in all.
constexpr const char* kL1 =
    "max(a, 2) * 3 + a * b - c / 4 + 2.5 * b + sqrt(a * a + b * b) + sin(c) * cos(a)"
    " + (a > b ? a * 2 : b - 1) + ((a + 1) * (b + 2) * (c + 3)) / (a + b + c + 1)"
    " + min(a, b, c) - abs(a - c) * 0.5 + cos(b) / (c + 1)";

}  // namespace

const std::vector<BenchFormula>& BenchFormulas() {
    // The peers read the numeric formulas as this library does; muparserx joins texts with //
    // and has no format(), which its engine supplies.
    static const std::vector<BenchFormula> formulas = {
        {"E1", "max(a, 2) * 3", "max(a, 2) * 3", "max(a, 2) * 3", E1, nullptr},
        {"E2", "a + b * 2.5 - c / 4", "a + b * 2.5 - c / 4", "a + b * 2.5 - c / 4", E2, nullptr},
        {"E3", "sqrt(a*a + b*b) + sin(c) * cos(a)", "sqrt(a*a + b*b) + sin(c) * cos(a)",
         "sqrt(a*a + b*b) + sin(c) * cos(a)", E3, nullptr},
        {"E4", "a > b ? a * 2 : b - 1", "a > b ? a * 2 : b - 1", "a > b ? a * 2 : b - 1", E4,
         nullptr},
        {"E5", "((a + 1) * (b + 2) * (c + 3)) / (a + b + c + 1)",
         "((a + 1) * (b + 2) * (c + 3)) / (a + b + c + 1)",
         "((a + 1) * (b + 2) * (c + 3)) / (a + b + c + 1)", E5, nullptr},
        {"S1", "name . \"-\" . format(a, 2)", nullptr, "name // \"-\" // format(a, 2)", nullptr,
         S1},
        {"L1", kL1, kL1, kL1, L1, nullptr},
    };
    return formulas;
}

}  // namespace lvrbench
