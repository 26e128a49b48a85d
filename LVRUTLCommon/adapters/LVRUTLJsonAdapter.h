// LVRUTLJsonAdapter: typed values under string keys on the platform's JSON streams, read from a
// JSON::JIStream and written to a JSON::JOStream, with the same calls as LVRUTLParametersAdapter.
// A missing key reads as -1 with the out-parameters untouched; a byte buffer travels as Base64
// text, and a buffer read is the caller's, released with FreeBuffer. Stateless: any thread may
// call it, one thread at a time per stream.
//
// What JSON cannot hold as it is: a double that is not finite is written as the string "NaN",
// "Infinity" or "-Infinity" and read back as that double; a null read as a double is NaN (texts
// written before the names were have null there). JSON text is UTF-8: in keys and strings
// written, each byte that is not part of valid UTF-8 becomes U+FFFD (the bytes EF BF BD), so
// such text does not come back as it was; pass binary data through WriteBuffer.
#pragma once

#include <cstdint>
#include <vector>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/adapters/ZURCodePage.h"
#include "LVRUTLCommon/platform/JSONJIStream.h"
#include "LVRUTLCommon/platform/JSONJOStream.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRUTLJsonAdapter {
public:
    LVRUTLJsonAdapter() = default;
    LVRUTLJsonAdapter& operator=(const LVRUTLJsonAdapter&) { return *this; }
    LVRUTLJsonAdapter& operator=(LVRUTLJsonAdapter&&) noexcept { return *this; }

    // The largest buffer WriteBuffer writes, about 1.5 GiB: the Base64 conversion counts bytes in
    // 32 bits, and its text must fit a platform string.
    static constexpr unsigned long long kMaxBufferSize = ZURCodePage::kMaxBase64Bytes;

    // Each read answers -1, leaving the out-parameter untouched, when the stream has no value
    // under key; otherwise it stores the stream's value (a string or an array replaces the
    // out-parameter's content) and answers 0. A value of another type is the stream's business:
    // its reader throws JSON::JException, which passes through with the out-parameter untouched.
    static std::int32_t ReadBool(const JSON::JIStream& stream, ZURUnicodeString key, bool& value);
    static std::int32_t ReadInt(const JSON::JIStream& stream, ZURUnicodeString key, int& value);
    static std::int32_t ReadUint64(const JSON::JIStream& stream, ZURUnicodeString key,
                                   unsigned long long& value);
    static std::int32_t ReadDouble(const JSON::JIStream& stream, ZURUnicodeString key,
                                   double& value);
    static std::int32_t ReadString(const JSON::JIStream& stream, ZURUnicodeString key,
                                   ZURUnicodeString& value);
    static std::int32_t ReadBoolArray(const JSON::JIStream& stream, ZURUnicodeString key,
                                      std::vector<bool>& values);
    static std::int32_t ReadIntArray(const JSON::JIStream& stream, ZURUnicodeString key,
                                     std::vector<int>& values);
    static std::int32_t ReadDoubleArray(const JSON::JIStream& stream, ZURUnicodeString key,
                                        std::vector<double>& values);
    static std::int32_t ReadStringArray(const JSON::JIStream& stream, ZURUnicodeString key,
                                        std::vector<ZURUnicodeString>& values);
    // Decodes the Base64 text under key: data becomes a new array of the size bytes decoded,
    // which the caller releases with FreeBuffer, or null with size 0 when the text decodes to
    // nothing. Characters outside the Base64 alphabet are skipped, not reported.
    static std::int32_t ReadBuffer(const JSON::JIStream& stream, ZURUnicodeString key,
                                   const void*& data, unsigned long long& size);

    // Each write adds the value under key (an empty string too), replacing what the key held.
    static void WriteBool(JSON::JOStream& stream, ZURUnicodeString key, bool value);
    static void WriteInt(JSON::JOStream& stream, ZURUnicodeString key, int value);
    static void WriteUint64(JSON::JOStream& stream, ZURUnicodeString key, unsigned long long value);
    static void WriteDouble(JSON::JOStream& stream, ZURUnicodeString key, double value);
    static void WriteString(JSON::JOStream& stream, ZURUnicodeString key,
                            const ZURUnicodeString& value);
    static void WriteBoolArray(JSON::JOStream& stream, ZURUnicodeString key,
                               const std::vector<bool>& values);
    static void WriteIntArray(JSON::JOStream& stream, ZURUnicodeString key,
                              const std::vector<int>& values);
    static void WriteDoubleArray(JSON::JOStream& stream, ZURUnicodeString key,
                                 const std::vector<double>& values);
    static void WriteStringArray(JSON::JOStream& stream, ZURUnicodeString key,
                                 const std::vector<ZURUnicodeString>& values);
    // Adds size bytes of data as Base64 text. A buffer larger than kMaxBufferSize (any of 4 GiB
    // or more among them) is refused: nothing is written and nothing of data is read, as when the
    // encoding fails (a null data with a size above 0, or no memory for the text). Nothing is
    // reported either way.
    static void WriteBuffer(JSON::JOStream& stream, ZURUnicodeString key, const void* data,
                            unsigned long long size);

    // Releases a buffer that ReadBuffer handed out; a null data is ignored.
    static void FreeBuffer(const void* data);
};
