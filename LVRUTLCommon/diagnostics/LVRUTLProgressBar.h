// LVRUTLProgressBar: one progress display started by LVRUTLProgressBarManager. This library never
// creates one; hosts derive from it to show progress. A bar is used by one thread at a time.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"

class LVRUTL_API LVRUTLProgressBar {
public:
    LVRUTLProgressBar() = default;
    LVRUTLProgressBar(const LVRUTLProgressBar&) = default;
    LVRUTLProgressBar& operator=(const LVRUTLProgressBar&) = default;
    virtual ~LVRUTLProgressBar();

    // Moves the bar to v, in the range given when it was started. Returns 0.
    virtual int update(double v);
    // Advances a bar that has no known end. Returns 0.
    virtual int updateIndeterminate();
};
