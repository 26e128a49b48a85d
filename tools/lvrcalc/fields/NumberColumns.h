// Which columns of a --csv run hold numbers, judged once from its first records, so that text
// that is not a number reads as missing in those columns (n/a, -, a typo) and as text in all
// others, the same way in every record and at every -j. Stateless; thread-safe.
#pragma once

#include "fields/FieldValue.h"

#include <cstddef>
#include <vector>

namespace lvrcalc {

class CsvBatch;

// Per column of a file width columns wide: whether it holds numbers, for the columns listed in
// columns (false for the others). A column holds numbers when some of its fields in sample are
// numbers (detection limits included) and no more of them are other text; missing fields do not
// count either way.
std::vector<bool> FindNumberColumns(const CsvBatch& sample, std::size_t width,
                                    const std::vector<std::size_t>& columns,
                                    const FieldTyping& typing);

}  // namespace lvrcalc
