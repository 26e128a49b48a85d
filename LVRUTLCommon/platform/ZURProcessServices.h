// The operating-system services that name a process, a thread and a moment: the process and
// kernel thread identifiers and a high-resolution tick counter. Every function may be called
// from any thread and keeps no state.
#pragma once

#include <cstdint>

#include "LVRUTLCommon/LVRUTLExport.h"

// The current process's identifier.
LVRUTL_API std::uint32_t ZURGetCurrentProcessId();

// The calling thread's kernel identifier: distinct for threads alive at the same time, also
// across processes.
LVRUTL_API std::uint32_t ZURGetCurrentThreadId();

// Ticks of a monotonic high-resolution clock (nanoseconds since an unspecified start).
LVRUTL_API std::uint64_t ZURGetTickCount64();
