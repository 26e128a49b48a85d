/*
 * Supplies a do-nothing manager: one shared instance whose start methods ignore their arguments
 * and return null, which leaves its stop no bar to end.
 */
#include "LVRUTLCommon/diagnostics/LVRUTLProgressBarManager.h"

LVRUTLProgressBarManager::~LVRUTLProgressBarManager() = default;

LVRUTLProgressBarManager& LVRUTLProgressBarManager::getProgressBarManager() {
    // The static has the base type itself, so callers get these inert methods, not a subclass's
    // overrides.
    static LVRUTLProgressBarManager manager;
    return manager;
}

LVRUTLProgressBar* LVRUTLProgressBarManager::start(const ZURUnicodeString& /*title*/,
                                                   const ZURListValZURUnicodeString& /*list*/,
                                                   double /*a*/, double /*b*/) {
    // Null is the normal result here, so a caller must test it before calling update.
    return nullptr;
}

LVRUTLProgressBar* LVRUTLProgressBarManager::start(const ZURUnicodeString& /*title*/, double /*a*/,
                                                   double /*b*/) {
    return nullptr;
}

LVRUTLProgressBar* LVRUTLProgressBarManager::startIndeterminate(const ZURUnicodeString& /*title*/) {
    return nullptr;
}

LVRUTLProgressBar* LVRUTLProgressBarManager::startIndeterminate(
    const ZURUnicodeString& /*title*/, const ZURListValZURUnicodeString& /*list*/) {
    return nullptr;
}

void LVRUTLProgressBarManager::stop(LVRUTLProgressBar** /*bar*/) {}
