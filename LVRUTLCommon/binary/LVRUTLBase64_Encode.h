// LVRUTLBase64_Encode: binary data to Base64 text in the standard alphabet (A-Z, a-z, 0-9, "+",
// "/"), padded with "=", on one line without a break or a terminating newline; a whole buffer in
// one call, or a stream through a buffer of fixed size. The object holds the state of one
// conversion: one thread at a time per object, distinct objects on different threads at once.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/binary/LVRUTLBase64_EncodeState.h"

#include <iosfwd>

class LVRUTL_API LVRUTLBase64_Encode {
public:
    // The longest input whose text an int can count: 4 * 536870911 characters.
    static constexpr int kMaxLength = 1610612733;

    // bufferSize: the bytes the stream conversion reads at a time (it also allocates twice as
    // many for the text). A size below 2 is taken as 2, one above kMaxLength as kMaxLength.
    explicit LVRUTLBase64_Encode(int bufferSize = 16777216);
    virtual ~LVRUTLBase64_Encode();

    // Encodes length bytes of in into out and returns the characters written, 4 * ceil(length /
    // 3), padding included; out must hold that many, and nothing is written after them (no NUL).
    // A negative length, or one above kMaxLength, writes nothing and returns 0.
    int Encode(const char* in, int length, char* out);
    // Encodes everything that can be read from in, block by block, and writes the text to out.
    // It ends when in leaves the good state or a read extracts nothing; neither stream's failures
    // are reported. When the buffers cannot be allocated, nothing is read or written and out's
    // badbit is set.
    void Encode(std::istream& in, std::ostream& out);

private:
    // Sets every field of *state to 0; a null state is ignored.
    static void InitEncodeState(LVRUTLBase64_EncodeState* state);
    // The alphabet character of a 6-bit value; any value above 63 (as an unsigned byte) gives "=".
    static char EncodeValue(char value);
    static char Encode(char value);

    // The block step: encodes length bytes of in, continuing the group that *state holds, and
    // keeps the bits of an incomplete group in *state. Returns the characters written to out, at
    // most 4 * (length + 2) / 3. A null state, or a length below 1, writes nothing and returns 0.
    static int EncodeBlock(const char* in, int length, char* out, LVRUTLBase64_EncodeState* state);
    static int Encode(const char* in, int length, char* out, LVRUTLBase64_EncodeState* state);
    // The end step: writes the last character and the padding of the group *state holds open
    // ("x==" after one byte of it, "x=" after two, nothing at a group's start) and returns 0, 2 or
    // 3. *state stays as it was; a null state writes nothing.
    static int EncodeBlockEnd(char* out, LVRUTLBase64_EncodeState* state);
    int Encode_end(char* out);

    LVRUTLBase64_EncodeState state;
    int bufferSize;
};
