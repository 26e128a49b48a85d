// LVRUTLParametersAdapter: typed values under string keys on the host's command parameters, with
// the same calls as LVRUTLJsonAdapter, so a host saves and restores one set of values through
// either container. Every call forwards to CSI::Parameters; reads answer its status unchanged.
// Stateless: any thread may call it, one thread at a time per container.
#pragma once

#include <cstdint>
#include <vector>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/CSIParameters.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRUTLParametersAdapter {
public:
    LVRUTLParametersAdapter() = default;
    LVRUTLParametersAdapter& operator=(const LVRUTLParametersAdapter&) { return *this; }
    LVRUTLParametersAdapter& operator=(LVRUTLParametersAdapter&&) noexcept { return *this; }

    // Each read answers exactly what the container's reader of the kind answers, and leaves in
    // the out-parameters what that reader left there (CSI::Parameters: the value when found,
    // untouched otherwise).
    static std::int32_t ReadBool(const CSI::Parameters& parameters, ZURUnicodeString key,
                                 bool& value);
    static std::int32_t ReadInt(const CSI::Parameters& parameters, ZURUnicodeString key,
                                int& value);
    static std::int32_t ReadUint64(const CSI::Parameters& parameters, ZURUnicodeString key,
                                   unsigned long long& value);
    static std::int32_t ReadDouble(const CSI::Parameters& parameters, ZURUnicodeString key,
                                   double& value);
    static std::int32_t ReadString(const CSI::Parameters& parameters, ZURUnicodeString key,
                                   ZURUnicodeString& value);
    static std::int32_t ReadBoolArray(const CSI::Parameters& parameters, ZURUnicodeString key,
                                      std::vector<bool>& values);
    static std::int32_t ReadIntArray(const CSI::Parameters& parameters, ZURUnicodeString key,
                                     std::vector<int>& values);
    static std::int32_t ReadDoubleArray(const CSI::Parameters& parameters, ZURUnicodeString key,
                                        std::vector<double>& values);
    static std::int32_t ReadStringArray(const CSI::Parameters& parameters, ZURUnicodeString key,
                                        std::vector<ZURUnicodeString>& values);
    // data is the container's own storage, valid while the container holds the key unchanged;
    // it is never released (FreeBuffer accepts it and does nothing).
    static std::int32_t ReadBuffer(const CSI::Parameters& parameters, ZURUnicodeString key,
                                   const void*& data, unsigned long long& size);

    // Each write stores the value under key with the container's writer of the kind; the
    // container's status is not reported. WriteString writes nothing for an empty value.
    static void WriteBool(CSI::Parameters& parameters, ZURUnicodeString key, bool value);
    static void WriteInt(CSI::Parameters& parameters, ZURUnicodeString key, int value);
    static void WriteUint64(CSI::Parameters& parameters, ZURUnicodeString key,
                            unsigned long long value);
    static void WriteDouble(CSI::Parameters& parameters, ZURUnicodeString key, double value);
    static void WriteString(CSI::Parameters& parameters, ZURUnicodeString key,
                            const ZURUnicodeString& value);
    static void WriteBoolArray(CSI::Parameters& parameters, ZURUnicodeString key,
                               const std::vector<bool>& values);
    static void WriteIntArray(CSI::Parameters& parameters, ZURUnicodeString key,
                              const std::vector<int>& values);
    static void WriteDoubleArray(CSI::Parameters& parameters, ZURUnicodeString key,
                                 const std::vector<double>& values);
    static void WriteStringArray(CSI::Parameters& parameters, ZURUnicodeString key,
                                 const std::vector<ZURUnicodeString>& values);
    static void WriteBuffer(CSI::Parameters& parameters, ZURUnicodeString key, const void* data,
                            unsigned long long size);

    // Does nothing: the buffers ReadBuffer hands out belong to the container.
    static void FreeBuffer(const void* data);
};
