// A process-wide listener for the fuzz targets that checks the shape of every report the
// library makes (severity 1 or 2, every text but the third empty) and counts the reports.
// Installed once, before the first input; reports may come from any thread.
#pragma once

#include <cstdint>

namespace lvrfuzz {

void CheckEveryReport();

// Reports made since CheckEveryReport.
std::uint64_t ReportsSoFar();

}  // namespace lvrfuzz
