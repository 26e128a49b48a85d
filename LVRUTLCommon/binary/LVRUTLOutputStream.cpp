// The interface's one out-of-line member, so that its virtual table has one home.
#include "LVRUTLCommon/binary/LVRUTLOutputStream.h"

LVRUTLOutputStream::~LVRUTLOutputStream() = default;
