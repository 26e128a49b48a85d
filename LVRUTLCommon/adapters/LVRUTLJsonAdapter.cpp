#include "LVRUTLCommon/adapters/LVRUTLJsonAdapter.h"

#include <memory>

// Keys arrive by value: each call owns its copy, released on return and also when a stream's
// reader throws on the way.

namespace {

constexpr std::int32_t kRead = 0;
constexpr std::int32_t kMissingKey = -1;

// Asks the stream whether key exists, and only then reads it with the stream's reader.
template <typename T, typename Reader>
std::int32_t ReadIfPresent(const JSON::JIStream& stream, const ZURUnicodeString& key, T& out,
                           Reader read) {
    if (!stream.Exist(key))
        return kMissingKey;
    out = (stream.*read)(key);
    return kRead;
}

}  // namespace

std::int32_t LVRUTLJsonAdapter::ReadBool(const JSON::JIStream& stream, ZURUnicodeString key,
                                         bool& value) {
    return ReadIfPresent(stream, key, value, &JSON::JIStream::ReadBoolean);
}

std::int32_t LVRUTLJsonAdapter::ReadInt(const JSON::JIStream& stream, ZURUnicodeString key,
                                        int& value) {
    return ReadIfPresent(stream, key, value, &JSON::JIStream::ReadInteger);
}

std::int32_t LVRUTLJsonAdapter::ReadUint64(const JSON::JIStream& stream, ZURUnicodeString key,
                                           unsigned long long& value) {
    return ReadIfPresent(stream, key, value, &JSON::JIStream::ReadUint64);
}

std::int32_t LVRUTLJsonAdapter::ReadDouble(const JSON::JIStream& stream, ZURUnicodeString key,
                                           double& value) {
    return ReadIfPresent(stream, key, value, &JSON::JIStream::ReadDouble);
}

std::int32_t LVRUTLJsonAdapter::ReadString(const JSON::JIStream& stream, ZURUnicodeString key,
                                           ZURUnicodeString& value) {
    return ReadIfPresent(stream, key, value, &JSON::JIStream::ReadString);
}

std::int32_t LVRUTLJsonAdapter::ReadBoolArray(const JSON::JIStream& stream, ZURUnicodeString key,
                                              std::vector<bool>& values) {
    return ReadIfPresent(stream, key, values, &JSON::JIStream::ReadBooleans);
}

std::int32_t LVRUTLJsonAdapter::ReadIntArray(const JSON::JIStream& stream, ZURUnicodeString key,
                                             std::vector<int>& values) {
    return ReadIfPresent(stream, key, values, &JSON::JIStream::ReadIntegers);
}

std::int32_t LVRUTLJsonAdapter::ReadDoubleArray(const JSON::JIStream& stream, ZURUnicodeString key,
                                                std::vector<double>& values) {
    return ReadIfPresent(stream, key, values, &JSON::JIStream::ReadDoubles);
}

std::int32_t LVRUTLJsonAdapter::ReadStringArray(const JSON::JIStream& stream, ZURUnicodeString key,
                                                std::vector<ZURUnicodeString>& values) {
    return ReadIfPresent(stream, key, values, &JSON::JIStream::ReadStrings);
}

std::int32_t LVRUTLJsonAdapter::ReadBuffer(const JSON::JIStream& stream, ZURUnicodeString key,
                                           const void*& data, unsigned long long& size) {
    ZURUnicodeString text;
    const std::int32_t status = ReadIfPresent(stream, key, text, &JSON::JIStream::ReadString);
    if (status != kRead)
        return status;
    // A decoding that produces nothing leaves these as they start; its status adds nothing.
    unsigned char* bytes = nullptr;
    std::uint32_t length = 0;
    static_cast<void>(ZURCodePage::ConvertFromBase64(text.ConvertToChar(), bytes, length));
    data = bytes;
    size = length;
    return kRead;
}

void LVRUTLJsonAdapter::WriteBool(JSON::JOStream& stream, ZURUnicodeString key, bool value) {
    stream.Add(key, value);
}

void LVRUTLJsonAdapter::WriteInt(JSON::JOStream& stream, ZURUnicodeString key, int value) {
    stream.Add(key, value);
}

void LVRUTLJsonAdapter::WriteUint64(JSON::JOStream& stream, ZURUnicodeString key,
                                    unsigned long long value) {
    stream.Add(key, value);
}

void LVRUTLJsonAdapter::WriteDouble(JSON::JOStream& stream, ZURUnicodeString key, double value) {
    stream.Add(key, value);
}

void LVRUTLJsonAdapter::WriteString(JSON::JOStream& stream, ZURUnicodeString key,
                                    const ZURUnicodeString& value) {
    stream.Add(key, value);
}

void LVRUTLJsonAdapter::WriteBoolArray(JSON::JOStream& stream, ZURUnicodeString key,
                                       const std::vector<bool>& values) {
    stream.Add(key, values);
}

void LVRUTLJsonAdapter::WriteIntArray(JSON::JOStream& stream, ZURUnicodeString key,
                                      const std::vector<int>& values) {
    stream.Add(key, values);
}

void LVRUTLJsonAdapter::WriteDoubleArray(JSON::JOStream& stream, ZURUnicodeString key,
                                         const std::vector<double>& values) {
    stream.Add(key, values);
}

void LVRUTLJsonAdapter::WriteStringArray(JSON::JOStream& stream, ZURUnicodeString key,
                                         const std::vector<ZURUnicodeString>& values) {
    stream.Add(key, values);
}

// The conversion counts bytes in 32 bits: a larger size would be cut to its low bits and the text
// written would not be the buffer's. Such a buffer is refused before the count is narrowed, with
// those whose text would not fit a platform string.
void LVRUTLJsonAdapter::WriteBuffer(JSON::JOStream& stream, ZURUnicodeString key, const void* data,
                                    unsigned long long size) {
    if (size > kMaxBufferSize)
        return;
    char* text = nullptr;
    if (!ZURCodePage::ConvertToBase64(data, static_cast<std::uint32_t>(size), text))
        return;
    // Released after Add, and also should the stream throw on the way.
    const std::unique_ptr<const char[]> owned(text);
    stream.Add(key, ZURUnicodeString(owned.get()));
}

void LVRUTLJsonAdapter::FreeBuffer(const void* data) {
    delete[] static_cast<const unsigned char*>(data);
}
