/*
 * Keeps typed values in one map from a key's bytes to a variant, whose active alternative records
 * the kind that was written. The public readers and writers mostly just pick that kind, through
 * the type of the argument they forward; Values does the lookup, the comparison of kinds and the
 * storing, and its status goes back to the caller unchanged. Buffers are handled apart: they are
 * lent on reading and checked on writing. The pointer to Values is never null, and the methods
 * rely on that.
 */
#include "LVRUTLCommon/platform/CSIParameters.h"

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <variant>

namespace CSI {

namespace {

// The bytes of a buffer value; its own type, so that it never reads as another kind.
using Bytes = std::vector<unsigned char>;

using Value =
    std::variant<bool, int, unsigned long long, double, ZURUnicodeString, std::vector<bool>,
                 std::vector<int>, std::vector<double>, std::vector<ZURUnicodeString>, Bytes>;

// The length comes from the string itself rather than from a search for a terminating zero. The
// map then compares keys byte by byte, so Width and width are two keys.
std::string KeyOf(const ZURUnicodeString& key) {
    return std::string(key.ConvertToChar(), static_cast<std::size_t>(key.GetLengthInByte()));
}

}  // namespace

struct Parameters::Values {
    std::map<std::string, Value> byKey;

    // The value of kind T under key, or null with the status that says why there is none.
    template <typename T>
    const T* Find(const ZURUnicodeString& key, std::int32_t& status) const {
        const auto found = byKey.find(KeyOf(key));
        if (found == byKey.end()) {
            status = kMissingKey;
            return nullptr;
        }
        // get_if converts nothing: a key written as the int 5 and asked for as a double gives null
        // here, and so kOtherType.
        const T* value = std::get_if<T>(&found->second);
        status = value != nullptr ? kFound : kOtherType;
        return value;
    }

    // T is deduced from the out-parameter, so the variable's type alone decides which kind is
    // accepted; changing it in a reader changes what that reader finds.
    template <typename T>
    std::int32_t Read(const ZURUnicodeString& key, T& out) const {
        std::int32_t status = kFound;
        if (const T* value = Find<T>(key, status))
            out = *value;
        return status;
    }

    // Taking the value by copy drops const and reference from T, so a vector passed by const
    // reference is stored under its plain type. The copy is then moved into the map.
    template <typename T>
    std::int32_t Write(const ZURUnicodeString& key, T value) {
        // Naming the alternative outright keeps the stored kind equal to T, with no choice left to
        // the variant's converting constructor. insert_or_assign also replaces an existing value,
        // which a plain insert would leave in place.
        byKey.insert_or_assign(KeyOf(key), Value(std::in_place_type<T>, std::move(value)));
        return kFound;
    }
};

Parameters::Parameters() : values_(std::make_unique<Values>()) {}
Parameters::~Parameters() = default;
Parameters::Parameters(const Parameters& other)
    : values_(std::make_unique<Values>(*other.values_)) {}
Parameters& Parameters::operator=(const Parameters& other) {
    *values_ = *other.values_;
    return *this;
}
// A moved-from container keeps storage of its own, so it still reads as empty rather than faulting.
Parameters::Parameters(Parameters&& other) noexcept : values_(std::make_unique<Values>()) {
    // The source leaves with the empty Values made above, which keeps its pointer usable.
    std::swap(values_, other.values_);
}
// A swap, so the source ends up with what this container held before, not with an empty set.
Parameters& Parameters::operator=(Parameters&& other) noexcept {
    std::swap(values_, other.values_);
    return *this;
}

std::int32_t Parameters::ReadBool(const ZURUnicodeString& key, bool& value) const {
    return values_->Read(key, value);
}

std::int32_t Parameters::ReadInt32(const ZURUnicodeString& key, int& value) const {
    return values_->Read(key, value);
}

std::int32_t Parameters::ReadUint64(const ZURUnicodeString& key, unsigned long long& value) const {
    return values_->Read(key, value);
}

std::int32_t Parameters::ReadDouble(const ZURUnicodeString& key, double& value) const {
    return values_->Read(key, value);
}

std::int32_t Parameters::ReadString(const ZURUnicodeString& key, ZURUnicodeString& value) const {
    return values_->Read(key, value);
}

std::int32_t Parameters::ReadBoolArray(const ZURUnicodeString& key,
                                       std::vector<bool>& values) const {
    return values_->Read(key, values);
}

std::int32_t Parameters::ReadInt32Array(const ZURUnicodeString& key,
                                        std::vector<int>& values) const {
    return values_->Read(key, values);
}

std::int32_t Parameters::ReadDoubleArray(const ZURUnicodeString& key,
                                         std::vector<double>& values) const {
    return values_->Read(key, values);
}

std::int32_t Parameters::ReadStringArray(const ZURUnicodeString& key,
                                         std::vector<ZURUnicodeString>& values) const {
    return values_->Read(key, values);
}

std::int32_t Parameters::ReadBuffer(const ZURUnicodeString& key, const void*& data,
                                    unsigned long long& size) const {
    std::int32_t status = kFound;
    // Find rather than Read, since Read would copy the bytes. A map's nodes stay where they are,
    // so writing other keys does not move the lent bytes.
    const Bytes* bytes = values_->Find<Bytes>(key, status);
    if (bytes == nullptr)
        return status;
    // An empty vector's data() may or may not be null, so null is chosen explicitly.
    data = bytes->empty() ? nullptr : bytes->data();
    size = bytes->size();
    return status;
}

std::int32_t Parameters::WriteBool(const ZURUnicodeString& key, bool value) {
    return values_->Write(key, value);
}

std::int32_t Parameters::WriteInt32(const ZURUnicodeString& key, int value) {
    return values_->Write(key, value);
}

std::int32_t Parameters::WriteUint64(const ZURUnicodeString& key, unsigned long long value) {
    return values_->Write(key, value);
}

std::int32_t Parameters::WriteDouble(const ZURUnicodeString& key, double value) {
    return values_->Write(key, value);
}

std::int32_t Parameters::WriteString(const ZURUnicodeString& key, const ZURUnicodeString& value) {
    return values_->Write(key, value);
}

std::int32_t Parameters::WriteBoolArray(const ZURUnicodeString& key,
                                        const std::vector<bool>& values) {
    return values_->Write(key, values);
}

std::int32_t Parameters::WriteInt32Array(const ZURUnicodeString& key,
                                         const std::vector<int>& values) {
    return values_->Write(key, values);
}

std::int32_t Parameters::WriteDoubleArray(const ZURUnicodeString& key,
                                          const std::vector<double>& values) {
    return values_->Write(key, values);
}

std::int32_t Parameters::WriteStringArray(const ZURUnicodeString& key,
                                          const std::vector<ZURUnicodeString>& values) {
    return values_->Write(key, values);
}

std::int32_t Parameters::WriteBuffer(const ZURUnicodeString& key, const void* data,
                                     unsigned long long size) {
    // The size is tested before the pointer because null is allowed with size 0; in the other
    // order an empty buffer given as null would be refused.
    if (size == 0)
        return values_->Write(key, Bytes());
    if (data == nullptr)
        return kNoData;
    const auto* begin = static_cast<const unsigned char*>(data);
    // The bytes are copied before the map changes, so data may even point into the buffer that
    // this write replaces, as lent by ReadBuffer.
    return values_->Write(key, Bytes(begin, begin + size));
}

}  // namespace CSI
