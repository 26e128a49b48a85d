// The size of the chunks in which LVRUTLBinaryFileIO's array readers and writers move their
// images through one fread or fwrite each; the tests put their counts on its edges. Not
// installed.
#pragma once

#include <cstddef>

namespace lvrutl::internal {

// Large enough that the fixed cost of a transfer (a system call for the bytes that bypass the
// stream's buffer) stays small beside the copy of its bytes, small enough to live on any
// thread's stack.
constexpr std::size_t kArrayChunkBytes = 32 * 1024;

}  // namespace lvrutl::internal
