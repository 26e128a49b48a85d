/*
 * Forwards typed reads and writes under string keys to a CSI::Parameters container, one container
 * call per method. Values pass straight between the caller and the container: nothing is cached,
 * converted or checked on the way, except that WriteString tests for an empty text first. Reads
 * hand back the container's status, while writes discard it. Since the calls mirror the JSON
 * adapter's, code can be written once for both, but the two differ in who owns a buffer read and
 * in how an empty string is written.
 */
#include "LVRUTLCommon/adapters/LVRUTLParametersAdapter.h"

// Keys arrive by value: each call owns its copy, released on return or when a call unwinds.

std::int32_t LVRUTLParametersAdapter::ReadBool(const CSI::Parameters& parameters,
                                               ZURUnicodeString key, bool& value) {
    return parameters.ReadBool(key, value);
}

// Goes to the container's Int32 reader, the counterpart of the writer that WriteInt uses. The two
// must name the same kind, or a saved value would be read back as another one.
std::int32_t LVRUTLParametersAdapter::ReadInt(const CSI::Parameters& parameters,
                                              ZURUnicodeString key, int& value) {
    return parameters.ReadInt32(key, value);
}

std::int32_t LVRUTLParametersAdapter::ReadUint64(const CSI::Parameters& parameters,
                                                 ZURUnicodeString key, unsigned long long& value) {
    return parameters.ReadUint64(key, value);
}

std::int32_t LVRUTLParametersAdapter::ReadDouble(const CSI::Parameters& parameters,
                                                 ZURUnicodeString key, double& value) {
    return parameters.ReadDouble(key, value);
}

// An empty text never reaches the container through WriteString, so the caller should set value to
// its default first. If the key was missing and an empty text was written, value still holds that
// default after this call.
std::int32_t LVRUTLParametersAdapter::ReadString(const CSI::Parameters& parameters,
                                                 ZURUnicodeString key, ZURUnicodeString& value) {
    return parameters.ReadString(key, value);
}

std::int32_t LVRUTLParametersAdapter::ReadBoolArray(const CSI::Parameters& parameters,
                                                    ZURUnicodeString key,
                                                    std::vector<bool>& values) {
    return parameters.ReadBoolArray(key, values);
}

std::int32_t LVRUTLParametersAdapter::ReadIntArray(const CSI::Parameters& parameters,
                                                   ZURUnicodeString key, std::vector<int>& values) {
    return parameters.ReadInt32Array(key, values);
}

std::int32_t LVRUTLParametersAdapter::ReadDoubleArray(const CSI::Parameters& parameters,
                                                      ZURUnicodeString key,
                                                      std::vector<double>& values) {
    return parameters.ReadDoubleArray(key, values);
}

std::int32_t LVRUTLParametersAdapter::ReadStringArray(const CSI::Parameters& parameters,
                                                      ZURUnicodeString key,
                                                      std::vector<ZURUnicodeString>& values) {
    return parameters.ReadStringArray(key, values);
}

// Hands out a borrowed pointer, whereas the JSON adapter's ReadBuffer allocates a new array. The
// pointer must not go to LVRUTLJsonAdapter::FreeBuffer, which would delete[] storage that the
// container owns.
std::int32_t LVRUTLParametersAdapter::ReadBuffer(const CSI::Parameters& parameters,
                                                 ZURUnicodeString key, const void*& data,
                                                 unsigned long long& size) {
    return parameters.ReadBuffer(key, data, size);
}

// A write reports nothing: the container's status is dropped.

void LVRUTLParametersAdapter::WriteBool(CSI::Parameters& parameters, ZURUnicodeString key,
                                        bool value) {
    parameters.WriteBool(key, value);
}

void LVRUTLParametersAdapter::WriteInt(CSI::Parameters& parameters, ZURUnicodeString key,
                                       int value) {
    parameters.WriteInt32(key, value);
}

void LVRUTLParametersAdapter::WriteUint64(CSI::Parameters& parameters, ZURUnicodeString key,
                                          unsigned long long value) {
    parameters.WriteUint64(key, value);
}

void LVRUTLParametersAdapter::WriteDouble(CSI::Parameters& parameters, ZURUnicodeString key,
                                          double value) {
    parameters.WriteDouble(key, value);
}

// An empty text (equal to a null text) is not written: the key keeps what it held, or stays
// missing.
void LVRUTLParametersAdapter::WriteString(CSI::Parameters& parameters, ZURUnicodeString key,
                                          const ZURUnicodeString& value) {
    // Compares the text, not an address, since value is a reference. The JSON adapter does add an
    // empty string: with "old" under the key, writing an empty text leaves "old" here but replaces
    // it there.
    if (value == nullptr)
        return;
    parameters.WriteString(key, value);
}

// The array writers have no test for emptiness, unlike WriteString: an empty vector is passed on
// to the container as well.
void LVRUTLParametersAdapter::WriteBoolArray(CSI::Parameters& parameters, ZURUnicodeString key,
                                             const std::vector<bool>& values) {
    parameters.WriteBoolArray(key, values);
}

void LVRUTLParametersAdapter::WriteIntArray(CSI::Parameters& parameters, ZURUnicodeString key,
                                            const std::vector<int>& values) {
    parameters.WriteInt32Array(key, values);
}

void LVRUTLParametersAdapter::WriteDoubleArray(CSI::Parameters& parameters, ZURUnicodeString key,
                                               const std::vector<double>& values) {
    parameters.WriteDoubleArray(key, values);
}

void LVRUTLParametersAdapter::WriteStringArray(CSI::Parameters& parameters, ZURUnicodeString key,
                                               const std::vector<ZURUnicodeString>& values) {
    parameters.WriteStringArray(key, values);
}

// The size goes on in full 64 bits, without the kMaxBufferSize limit of the JSON adapter, because
// no Base64 text is built here.
void LVRUTLParametersAdapter::WriteBuffer(CSI::Parameters& parameters, ZURUnicodeString key,
                                          const void* data, unsigned long long size) {
    parameters.WriteBuffer(key, data, size);
}

// Lets code shared with the JSON adapter release each buffer it read in the same way. The pointer
// is not looked at, so null or a repeated call has no effect.
void LVRUTLParametersAdapter::FreeBuffer(const void* /*data*/) {}
