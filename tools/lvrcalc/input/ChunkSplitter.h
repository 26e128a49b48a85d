// Where CSV text may be cut into chunks that hold whole records, so that each chunk can be parsed
// on its own thread. A cut falls after a line end outside quoted fields; whether a line end is
// inside one is told by the parity of the quotes before it, counted from a record's start (RFC
// 4180 quotes a field whole and doubles the quotes inside it, so each quote opens or closes
// quoting). Text that misplaces a quote may be cut in the wrong place, but only after that quote,
// where the parser of the chunk that holds it reports it. Stateless; thread-safe.
#pragma once

#include <cstddef>
#include <string_view>

namespace lvrcalc {

// The length of the longest start of text that ends with a whole record, text starting at a
// record's start; 0 when no record ends within it. A CR at the very end is not taken as a line
// end, since an LF may follow it in the bytes after text.
std::size_t WholeRecordsLength(std::string_view text);

}  // namespace lvrcalc
