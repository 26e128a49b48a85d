// LVRUTLBase64_DecodeState: where an incremental Base64 decoding stands between two blocks of
// text. A plain record, owned by whoever holds it (normally an LVRUTLBase64_Decode), used by one
// thread at a time. Resetting it sets every field to 0.
#pragma once

struct LVRUTLBase64_DecodeState {
    // 0, 1, 2 or 3: the characters of the current four-character group already consumed.
    int step;
    // The output byte being assembled, some of whose bits are known (without meaning at step 0).
    char pending;
};
