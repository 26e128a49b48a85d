// LVRUTLProgressBarManager: starts and stops progress bars. In this library it starts none, so
// every start returns null and callers run unchanged without a display. The process-wide manager
// is created on first use under a thread-safe once-initialisation; its operations keep no state.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/diagnostics/LVRUTLProgressBar.h"
#include "LVRUTLCommon/platform/ZURListValZURUnicodeString.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRUTLProgressBarManager {
public:
    LVRUTLProgressBarManager() = default;
    LVRUTLProgressBarManager(const LVRUTLProgressBarManager&) = default;
    LVRUTLProgressBarManager& operator=(const LVRUTLProgressBarManager&) = default;
    virtual ~LVRUTLProgressBarManager();

    // The one process-wide manager, created on the first call and destroyed at process exit.
    static LVRUTLProgressBarManager& getProgressBarManager();

    // Each start returns the bar it shows, owned by the manager until stop; null here. The two
    // doubles and the list carry whatever a displaying manager gives them; this one ignores them.
    virtual LVRUTLProgressBar* start(const ZURUnicodeString& title,
                                     const ZURListValZURUnicodeString& list, double a, double b);
    virtual LVRUTLProgressBar* start(const ZURUnicodeString& title, double a, double b);
    virtual LVRUTLProgressBar* startIndeterminate(const ZURUnicodeString& title);
    virtual LVRUTLProgressBar* startIndeterminate(const ZURUnicodeString& title,
                                                  const ZURListValZURUnicodeString& list);

    // Ends the bar at *bar. Here nothing happens: neither bar nor *bar is touched, and both may
    // be null.
    virtual void stop(LVRUTLProgressBar** bar);
};
