// LVRUTLBase64_EncodeState: where an incremental Base64 encoding stands between two blocks of
// input. A plain record, owned by whoever holds it (normally an LVRUTLBase64_Encode), used by one
// thread at a time. Resetting it sets every field to 0.
#pragma once

struct LVRUTLBase64_EncodeState {
    // 0, 1 or 2: the bytes of the current three-byte group already consumed.
    int step;
    // The 6-bit value (0-63) of the next character, still missing the next byte's bits.
    char pending;
    // Complete three-byte groups encoded since the last reset, modulo 2^32; the text does not
    // depend on it.
    int groupCount;
};
