// ColumnEvaluation: a formula evaluated for every record of a column set, split over threads
// that it starts and joins before it returns. Numeric results take the compiled program over the
// numeric columns (their buffers read in place), which answers exactly what the tree walker
// answers; the walker evaluates record by record what the program cannot be built for, results
// that are not numbers, and everything when the caller asks for the walker. Each thread has its
// own cursor, cleanup chain and program state over the shared tree and program. Call it without
// holding the Python interpreter's lock: it touches no Python object.
#pragma once

#include "ColumnSet.h"
#include "Formula.h"

#include <cstddef>
#include <string>

namespace lvrpy {

enum class EvaluationPath { Fastest, Walker };

struct EvaluationOptions {
    std::size_t records = 0;
    unsigned threads = 1;
    EvaluationPath path = EvaluationPath::Fastest;
};

// Which records failed; first is meaningless when count is 0.
struct FailureCount {
    std::size_t count = 0;
    std::size_t first = 0;
};

// out[r] receives record r's value read as a real (ExprEvalReal's answer), or NaN when the record
// fails. columns must hold every slot of formula, bound with BindSlots.
FailureCount EvaluateNumbers(const Formula& formula, const ColumnSet& columns,
                             const EvaluationOptions& options, double* out);

// out[r] receives record r's value (ExprEvalValue's answer), or a null cell when it fails.
FailureCount EvaluateCells(const Formula& formula, const ColumnSet& columns,
                           const EvaluationOptions& options, Cell* out);

// Why record failed: it is evaluated once more, by the walker on the calling thread, and the
// library's reports are read ("division by zero"). Records whose failure the library does not
// report, and records that fail only by chance (random numbers, the clock), give a general text.
std::string FailureReason(const Formula& formula, const ColumnSet& columns, std::size_t record);

}  // namespace lvrpy
