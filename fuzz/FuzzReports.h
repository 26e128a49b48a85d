// A process-wide listener for the fuzz targets that checks the shape of every report the
// library makes: severity 1 or 2, every text but the third empty. Installed once, before the
// first input; reports may come from any thread. A target that compares the reports of two
// evaluations keeps them in an LVRUTLReportCapture.
#pragma once

namespace lvrfuzz {

void CheckEveryReport();

}  // namespace lvrfuzz
