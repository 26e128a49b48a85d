/*
 * Inert defaults that show nothing and return 0 unless a subclass overrides them.
 */
#include "LVRUTLCommon/diagnostics/LVRUTLProgressBar.h"

LVRUTLProgressBar::~LVRUTLProgressBar() = default;

int LVRUTLProgressBar::update(double /*v*/) {
    return 0;
}

int LVRUTLProgressBar::updateIndeterminate() {
    return 0;
}
