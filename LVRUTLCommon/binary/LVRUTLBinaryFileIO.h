// LVRUTLBinaryFileIO: numbers whose byte order a file format fixes, not the host. Converters
// between a value and its byte image in a caller's buffer, readers and writers of arrays on a
// FILE* and of NUL-terminated 8-bit strings. The images are the same on
// every host, big-endian ones included. Nothing here opens, closes or positions a file: the caller
// owns the FILE* and its position. Stateless; every function is reentrant, and a FILE* is locked
// by the standard I/O library for the length of one call.
//
// Images: "LSB" stores the least significant byte first, "MSB" the most significant first; a
// trailing 2 on the array functions marks the little-endian variant. Doubles are IEEE binary64,
// singles IEEE binary32, integers two's complement; buffers hold exactly the image size (8 or 4
// bytes) and need no alignment.
//
// Zero rule of every floating-point writer: a value equal to zero, negative zero included, is
// stored as all zero bytes. A single is first rounded from the double (to nearest, ties to even;
// beyond the single range to an infinity of the same sign) and the zero rule applies to the
// rounded value, so a double too small for a single is stored as four zero bytes. NaNs and every
// other value are stored bit for bit. Readers apply no zero rule, and widen singles exactly.
#pragma once

#include <cstdio>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRUTLBinaryFileIO {
public:
    LVRUTLBinaryFileIO() = default;
    LVRUTLBinaryFileIO& operator=(const LVRUTLBinaryFileIO&) { return *this; }
    LVRUTLBinaryFileIO& operator=(LVRUTLBinaryFileIO&&) noexcept { return *this; }

    // In-memory images. The readers take 8 bytes (doubles, 64-bit integers) or 4 bytes.
    static double LSBToNative(unsigned char* b);
    static double MSBToNative(unsigned char* b);
    static double SingleLSBToNative(unsigned char* b);
    static double SingleMSBToNative(unsigned char* b);
    static int LSBIntToNative(unsigned char* b);
    static long long LSBInt64ToNative(unsigned char* b);
    // The writers fill 8 bytes (doubles, 64-bit integers) or 4 bytes.
    static void NativeToIEEELSB(double v, unsigned char* b);
    static void NativeToIEEEMSB(double v, unsigned char* b);
    static void NativeToSingleLSB(double v, unsigned char* b);
    static void NativeToSingleMSB(double v, unsigned char* b);
    static void NativeToLSBInt(int v, unsigned char* b);
    static void NativeToLSBInt64(long long v, unsigned char* b);

    // Arrays on a file: count items, moved in chunks of a few thousand through one fread or
    // fwrite each (the first item of a writer alone), with the results of one transfer per item.
    // The result is the number of whole items that completed: 0 without touching the file when
    // count is below 1, fewer than count when the file ends or a transfer fails. A reader
    // consumes a partial last item but leaves its slot and those after it untouched; items
    // before a failure stay transferred, and the file's position and error indicators are as the
    // standard I/O library left them. A writer counts what the stream took, as fwrite does: a
    // stream whose buffer flush fails discards the items in its buffer (/dev/full takes those
    // that fit in the buffer and then nothing); when the system refuses a write past a flush
    // that succeeded, the count is the items that reached the file.
    static int ReadDouble(double* out, int count, FILE* f);   // MSB doubles
    static int ReadDouble2(double* out, int count, FILE* f);  // LSB doubles
    static int ReadSingle(double* out, int count, FILE* f);   // MSB singles, widened
    static int ReadInt(int* out, int count, FILE* f);         // MSB 32-bit integers
    static int ReadInt2(int* out, int count, FILE* f);        // LSB 32-bit integers
    static int WriteDouble(double* in, int count, FILE* f);   // MSB doubles
    static int WriteDouble2(double* in, int count, FILE* f);  // LSB doubles
    static int WriteSingle(double* in, int count, FILE* f);   // MSB singles, rounded
    static int WriteInt(int* in, int count, FILE* f);         // MSB 32-bit integers
    static int WriteInt2(int* in, int count, FILE* f);        // LSB 32-bit integers

    // Writes the bytes of s and its NUL: 0 on success, -1 when a transfer fell short (nothing
    // more is written after a short one).
    static int Writes(const char* s, FILE* f);
    // Reads bytes into buf up to and including a NUL: 0 when the NUL was read, -1 when the file
    // ended first (the bytes stored so far stay, without a terminator). Unbounded: buf must hold
    // the longest string the file can contain, so use ReadMax on any file that comes from
    // outside the program.
    static int Reads(char* buf, FILE* f);
    // Bounded form of Reads; buf holds max + 1 bytes. A string of up to max characters is read
    // whole with its NUL; a longer one comes back cut to its first max characters and a NUL,
    // after max + 1 bytes were consumed (the rest of it stays unread). Returns the bytes
    // consumed, or -1 when the file ended first (the bytes stored so far stay) or when max is
    // negative (then nothing is read and nothing is stored). With max 0 one byte is consumed and
    // buf holds just the NUL.
    static int ReadMax(char* buf, FILE* f, int max);
    // Appends the characters of the next string of the file to s (which is not cleared) and
    // returns s's text once the NUL was read; null when the file ended first, with the
    // characters read so far appended.
    static const char* StringRead(ZURUnicodeString& s, FILE* f);
    // Appends the bytes of the NUL-terminated src, which is in memory despite the name, to s
    // (which is not cleared); returns s's text.
    static const char* ReadNullTerminatedString(ZURUnicodeString& s, char* src);
};
