// CSI::Parameters: the host's command parameters, an in-memory set of typed values under string
// keys. Each key holds one value of one kind; a write replaces what the key held, whatever its
// kind. Readers copy the value out, except ReadBuffer, which lends the container's own bytes.
// A value type: copies are independent. One container is used by one thread at a time; distinct
// containers may be used on different threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

namespace CSI {

class LVRUTL_API Parameters {
public:
    // What the readers and writers answer.
    static constexpr std::int32_t kFound = 0;
    static constexpr std::int32_t kMissingKey = -1;
    static constexpr std::int32_t kOtherType = -2;
    // WriteBuffer given no bytes (a null pointer) for a size above 0.
    static constexpr std::int32_t kNoData = -3;

    // An empty container: every key is missing.
    Parameters();
    ~Parameters();
    Parameters(const Parameters& other);
    Parameters& operator=(const Parameters& other);
    Parameters(Parameters&& other) noexcept;
    Parameters& operator=(Parameters&& other) noexcept;

    // The value under key: kFound with the value stored into the out-parameter; kMissingKey or
    // kOtherType (the key holds a value of another kind) with the out-parameter untouched. Kinds
    // are exact: an Int32 is not read as a Uint64 or a Double, nor an array of one as a scalar.
    // Arrays and strings replace the out-parameter's previous content.
    std::int32_t ReadBool(const ZURUnicodeString& key, bool& value) const;
    std::int32_t ReadInt32(const ZURUnicodeString& key, int& value) const;
    std::int32_t ReadUint64(const ZURUnicodeString& key, unsigned long long& value) const;
    std::int32_t ReadDouble(const ZURUnicodeString& key, double& value) const;
    std::int32_t ReadString(const ZURUnicodeString& key, ZURUnicodeString& value) const;
    std::int32_t ReadBoolArray(const ZURUnicodeString& key, std::vector<bool>& values) const;
    std::int32_t ReadInt32Array(const ZURUnicodeString& key, std::vector<int>& values) const;
    std::int32_t ReadDoubleArray(const ZURUnicodeString& key, std::vector<double>& values) const;
    std::int32_t ReadStringArray(const ZURUnicodeString& key,
                                 std::vector<ZURUnicodeString>& values) const;
    // Lends the bytes under key: data points into the container (null for an empty buffer) and
    // stays valid, owned by the container, until the key is written again or the container is
    // assigned or destroyed. The caller never releases it.
    std::int32_t ReadBuffer(const ZURUnicodeString& key, const void*& data,
                            unsigned long long& size) const;

    // Store a copy of the value under key, replacing what the key held, and answer kFound.
    std::int32_t WriteBool(const ZURUnicodeString& key, bool value);
    std::int32_t WriteInt32(const ZURUnicodeString& key, int value);
    std::int32_t WriteUint64(const ZURUnicodeString& key, unsigned long long value);
    std::int32_t WriteDouble(const ZURUnicodeString& key, double value);
    std::int32_t WriteString(const ZURUnicodeString& key, const ZURUnicodeString& value);
    std::int32_t WriteBoolArray(const ZURUnicodeString& key, const std::vector<bool>& values);
    std::int32_t WriteInt32Array(const ZURUnicodeString& key, const std::vector<int>& values);
    std::int32_t WriteDoubleArray(const ZURUnicodeString& key, const std::vector<double>& values);
    std::int32_t WriteStringArray(const ZURUnicodeString& key,
                                  const std::vector<ZURUnicodeString>& values);
    // Copies size bytes from data. A null data with a size above 0 stores nothing and answers
    // kNoData; with size 0 it stores an empty buffer.
    std::int32_t WriteBuffer(const ZURUnicodeString& key, const void* data,
                             unsigned long long size);

private:
    struct Values;  // the values by key
    std::unique_ptr<Values> values_;
};

}  // namespace CSI
