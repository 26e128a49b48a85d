// LVRUTLParallel: how finely to split parallel work, from the processor count or an override in
// the environment. Stateless; any thread may call it. The environment is read at every call, so
// the host must not change it while other threads call in.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"

class LVRUTL_API LVRUTLParallel {
public:
    LVRUTLParallel() = default;
    LVRUTLParallel& operator=(const LVRUTLParallel&) { return *this; }
    LVRUTLParallel& operator=(LVRUTLParallel&&) noexcept { return *this; }

    // n * n, formed in 64 bits. n is LVR_PROC_COUNT_OVERRIDE when it is set: the number its whole
    // text is, truncated to an integer ("2.9" gives 2, "-3" gives -3, so 9), or 8 when the text is
    // empty or not entirely a number. Otherwise n is the number of hardware threads, 0 when the
    // system cannot tell.
    [[nodiscard]] static unsigned long long GetDesiredGranularity();
};
