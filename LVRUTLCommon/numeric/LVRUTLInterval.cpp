#include "LVRUTLCommon/numeric/LVRUTLInterval.h"

// Out of line, so that the class's virtual table lives in the library.
LVRUTLInterval::~LVRUTLInterval() = default;
