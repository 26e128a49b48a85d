#include "LVRUTLCommon/platform/JSONJOStream.h"

#include <utility>

#include "LVRUTLCommon/platform/internal/JsonValue.h"

namespace JSON {

using lvrutl::internal::DoubleValue;
using lvrutl::internal::FromJsonString;
using lvrutl::internal::ToJsonString;
using Value = lvrutl::internal::JsonValue;

// Starts as an object, since a default JSON value is null and would be written as "null" rather
// than "{}".
struct JOStream::Object {
    Value value = Value::object();
};

namespace {

Value StringValue(const ZURUnicodeString& text) {
    return Value(ToJsonString(text));
}

}  // namespace

JOStream::JOStream() : object_(std::make_unique<Object>()) {}
JOStream::~JOStream() = default;
JOStream::JOStream(const JOStream& other) : object_(std::make_unique<Object>(*other.object_)) {}
JOStream& JOStream::operator=(const JOStream& other) {
    *object_ = *other.object_;
    return *this;
}
// A moved-from stream keeps an object of its own, so it stays usable (and empty).
JOStream::JOStream(JOStream&& other) noexcept : object_(std::make_unique<Object>()) {
    std::swap(object_, other.object_);
}
JOStream& JOStream::operator=(JOStream&& other) noexcept {
    // A swap keeps both pointers non-null; other is left with what this stream held before.
    std::swap(object_, other.object_);
    return *this;
}

void JOStream::Add(const ZURUnicodeString& key, bool value) {
    object_->value[ToJsonString(key)] = value;
}

void JOStream::Add(const ZURUnicodeString& key, int value) {
    object_->value[ToJsonString(key)] = value;
}

void JOStream::Add(const ZURUnicodeString& key, unsigned long long value) {
    object_->value[ToJsonString(key)] = value;
}

void JOStream::Add(const ZURUnicodeString& key, double value) {
    object_->value[ToJsonString(key)] = DoubleValue(value);
}

void JOStream::Add(const ZURUnicodeString& key, const ZURUnicodeString& value) {
    object_->value[ToJsonString(key)] = StringValue(value);
}

void JOStream::Add(const ZURUnicodeString& key, const char* value) {
    Add(key, ZURUnicodeString(value));
}

void JOStream::Add(const ZURUnicodeString& key, const std::vector<bool>& values) {
    object_->value[ToJsonString(key)] = values;
}

void JOStream::Add(const ZURUnicodeString& key, const std::vector<int>& values) {
    object_->value[ToJsonString(key)] = values;
}

void JOStream::Add(const ZURUnicodeString& key, const std::vector<double>& values) {
    Value array = Value::array();
    for (double value : values)
        array.push_back(DoubleValue(value));
    object_->value[ToJsonString(key)] = std::move(array);
}

void JOStream::Add(const ZURUnicodeString& key, const std::vector<ZURUnicodeString>& values) {
    // Starting from an array makes an empty list come out as [] and not null.
    Value array = Value::array();
    for (const ZURUnicodeString& value : values)
        array.push_back(StringValue(value));
    object_->value[ToJsonString(key)] = std::move(array);
}

ZURUnicodeString JOStream::ToString() const {
    // Indent -1 puts everything on one line, and the replace handler stands in for the default
    // one, which throws on invalid UTF-8.
    return FromJsonString(object_->value.dump(/*indent=*/-1, /*indent_char=*/' ',
                                              /*ensure_ascii=*/false,
                                              Value::error_handler_t::replace));
}

}  // namespace JSON
