// LVRUTLBase64_Decode: Base64 text in the standard alphabet (A-Z, a-z, 0-9, "+", "/") back to
// bytes, from a stream through a buffer of fixed size. The decoder is lenient: it skips every
// character outside the alphabet (line breaks, blanks, "=" and anything else), padding ends
// nothing, and the bits of an incomplete final group are dropped. The object holds the state of
// one conversion: one thread at a time per object, distinct objects on different threads at once.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/binary/LVRUTLBase64_DecodeState.h"

#include <iosfwd>

class LVRUTL_API LVRUTLBase64_Decode {
public:
    // bufferSize: the characters the stream conversion reads at a time (it allocates one byte more
    // for the bytes). A size below 2 is taken as 2.
    explicit LVRUTLBase64_Decode(int bufferSize = 16777216);
    virtual ~LVRUTLBase64_Decode();

    // Decodes everything that can be read from in, block by block, and writes the bytes to out.
    // It ends when in leaves the good state or a read extracts nothing; neither stream's failures
    // are reported. When the buffers cannot be allocated, nothing is read or written and out's
    // badbit is set.
    void Decode(std::istream& in, std::ostream& out);

private:
    // Sets every field of *state to 0; a null state is ignored.
    static void InitDecodeState(LVRUTLBase64_DecodeState* state);
    // The decoding table's entry for c: its 6-bit value for the 64 alphabet characters, -2 for
    // "=", -1 for every other character.
    static int DecodeValue(char c);
    static int Decode(char c);

    // The block step: decodes length characters of in, continuing the group that *state holds,
    // and keeps the partly assembled byte in *state. Returns the complete bytes written to out;
    // out must have room for one byte more than that, also for an empty input. A null state, or a
    // length below 1, writes nothing and returns 0.
    static int DecodeBlock(const char* in, int length, char* out, LVRUTLBase64_DecodeState* state);
    int Decode(const char* in, int length, char* out);

    LVRUTLBase64_DecodeState state;
    int bufferSize;
};
