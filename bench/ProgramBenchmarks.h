// The compiled-program family: per formula the cost of compiling its tree, one record at a time
// through the program, and the column path over 1,024 and 4 M records, beside muparser's bulk mode
// and the compiled column loop, then the column path over 4 M records on 1 to 15 threads that the
// host makes. Every benchmark first checks the program's results against the compiled formula.
// Registered and run on the main thread.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace lvrbench {

class FigureTable;

void RegisterProgramBenchmarks();
void PrintProgramTable(const FigureTable& table, std::ostream& out);

// muparser's bulk mode: the formula's muparser text over n records of the columns a, b and c into
// out; false, with the reason in *why, when muparser is not built in or cannot read the formula.
// The engine is prepared on the first call for a text and kept.
bool MuparserBulk(const char* text, const double* a, const double* b, const double* c,
                  std::size_t n, double* out, std::string* why);

}  // namespace lvrbench
