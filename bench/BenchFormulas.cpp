#include "BenchFormulas.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace lvrbench {
namespace {

double E1Of(double a, double /*b*/, double /*c*/) {
    return std::max(a, 2.0) * 3;
}

double E2Of(double a, double b, double c) {
    return a + b * 2.5 - c / 4;
}

double E3Of(double a, double b, double c) {
    return std::sqrt(a * a + b * b) + std::sin(c) * std::cos(a);
}

double E4Of(double a, double b, double /*c*/) {
    return a > b ? a * 2 : b - 1;
}

double E5Of(double a, double b, double c) {
    return ((a + 1) * (b + 2) * (c + 3)) / (a + b + c + 1);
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

double L1Of(double a, double b, double c) {
    return std::max(a, 2.0) * 3 + a * b - c / 4 + 2.5 * b + std::sqrt(a * a + b * b) +
           std::sin(c) * std::cos(a) + (a > b ? a * 2 : b - 1) +
           ((a + 1) * (b + 2) * (c + 3)) / (a + b + c + 1) + std::min({a, b, c}) -
           std::fabs(a - c) * 0.5 + std::cos(b) / (c + 1);
}

// A formula of the three reals, once per record and as the loop over columns that a compiler
// builds when the formula is known.
template <double (*formula)(double, double, double)>
double OfRecord(const BenchRecord& r) {
    return formula(r.a, r.b, r.c);
}

template <double (*formula)(double, double, double)>
void OverColumns(const double* a, const double* b, const double* c, std::size_t n, double* out) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = formula(a[i], b[i], c[i]);
}

constexpr const char* kE3 = "sqrt(a*a + b*b) + sin(c) * cos(a)";
constexpr const char* kE5 = "((a + 1) * (b + 2) * (c + 3)) / (a + b + c + 1)";

// L1 mixes the constructs of E1-E5 with min, abs and a further quotient: 40 operands in all.
constexpr const char* kL1 =
    "max(a, 2) * 3 + a * b - c / 4 + 2.5 * b + sqrt(a * a + b * b) + sin(c) * cos(a)"
    " + (a > b ? a * 2 : b - 1) + ((a + 1) * (b + 2) * (c + 3)) / (a + b + c + 1)"
    " + min(a, b, c) - abs(a - c) * 0.5 + cos(b) / (c + 1)";

}  // namespace

const std::vector<BenchFormula>& BenchFormulas() {
    // The peers read the numeric formulas as this library does; muparserx joins texts with //
    // and has no format(), which its engine supplies; tinyexpr has no comparisons, conditional
    // or min, and max is its engine's.
    static const std::vector<BenchFormula> formulas = {
        {"E1", "max(a, 2) * 3", "max(a, 2) * 3", "max(a, 2) * 3", "max(a, 2) * 3", "max(a, 2) * 3",
         OfRecord<E1Of>, nullptr, OverColumns<E1Of>},
        {"E2", "a + b * 2.5 - c / 4", "a + b * 2.5 - c / 4", "a + b * 2.5 - c / 4",
         "a + b * 2.5 - c / 4", "a + b * 2.5 - c / 4", OfRecord<E2Of>, nullptr, OverColumns<E2Of>},
        {"E3", kE3, kE3, kE3, kE3, kE3, OfRecord<E3Of>, nullptr, OverColumns<E3Of>},
        {"E4", "a > b ? a * 2 : b - 1", "a > b ? a * 2 : b - 1", "a > b ? a * 2 : b - 1",
         "a > b ? a * 2 : b - 1", nullptr, OfRecord<E4Of>, nullptr, OverColumns<E4Of>},
        {"E5", kE5, kE5, kE5, kE5, kE5, OfRecord<E5Of>, nullptr, OverColumns<E5Of>},
        {"S1", "name . \"-\" . format(a, 2)", nullptr, "name // \"-\" // format(a, 2)", nullptr,
         nullptr, nullptr, S1, nullptr},
        {"L1", kL1, kL1, kL1, kL1, nullptr, OfRecord<L1Of>, nullptr, OverColumns<L1Of>},
    };
    return formulas;
}

}  // namespace lvrbench
