#include "LVRUTLCommon/platform/JSONJIStream.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "LVRUTLCommon/platform/internal/JsonValue.h"

namespace JSON {

using lvrutl::internal::FromJsonString;
using lvrutl::internal::NonFiniteNamed;
using lvrutl::internal::ToJsonString;
using Value = lvrutl::internal::JsonValue;

struct JIStream::Object {
    Value value = Value::object();
};

namespace {

// What a reader takes: a predicate on the stored value and its name for the exception's message.
struct Kind {
    bool (*accepts)(const Value& value);
    const char* name;
};

bool IsBoolean(const Value& value) {
    return value.is_boolean();
}

// The library stores integers without a minus sign as unsigned, and these must be tested first:
// read as signed, 18446744073709551615 would become -1 and pass as an int. So 2147483647 is
// accepted and 2147483648 refused, while -2147483648 takes the signed path. A number written as
// 1.0 is floating point and is refused.
bool IsInt(const Value& value) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
    if (!value.is_number_integer())
        return false;
    const std::int64_t number = value.get<std::int64_t>();
    return number >= INT_MIN && number <= INT_MAX;
}

// The second test admits a signed value that is not negative, such as -0, which the library stores
// as signed.
bool IsUint64(const Value& value) {
    return value.is_number_unsigned() ||
           (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

// A number, null (written for NaN and the infinities before they had names) or the name of one
// of those.
bool IsDouble(const Value& value) {
    return value.is_number() || value.is_null() ||
           (value.is_string() && NonFiniteNamed(value.get_ref<const std::string&>()));
}

bool IsString(const Value& value) {
    return value.is_string();
}

constexpr Kind kBoolean = {IsBoolean, "a boolean"};
constexpr Kind kInt = {IsInt, "an integer in the range of int"};
constexpr Kind kUint64 = {IsUint64, "an unsigned 64-bit integer"};
constexpr Kind kDouble = {IsDouble, "a number, null, \"NaN\", \"Infinity\" or \"-Infinity\""};
constexpr Kind kString = {IsString, "a string"};

template <typename T>
T ValueAs(const Value& value) {
    return value.get<T>();
}

template <>
double ValueAs<double>(const Value& value) {
    if (value.is_number())
        return value.get<double>();
    if (value.is_null())
        return std::numeric_limits<double>::quiet_NaN();
    return *NonFiniteNamed(value.get_ref<const std::string&>());
}

// Strings need a conversion of their own. get_ref borrows the stored text without copying it and
// requires a string, which IsString has established by then.
template <>
ZURUnicodeString ValueAs<ZURUnicodeString>(const Value& value) {
    return FromJsonString(value.get_ref<const std::string&>());
}

// The result refers into object and is valid only while that object is unchanged.
const Value& Lookup(const Value& object, const std::string& key) {
    const auto found = object.find(key);
    if (found == object.end())
        throw JException("JSON: no value under the key \"" + key + "\"");
    return *found;
}

[[noreturn]] void ThrowWrongType(const std::string& key, const std::string& expected) {
    throw JException("JSON: the value under the key \"" + key + "\" is not " + expected);
}

// The test must come before the conversion, because get does not check ranges: 4294967297 read as
// an int would come out as 1.
template <typename T>
T Read(const Value& object, const ZURUnicodeString& key, const Kind& kind) {
    const std::string name = ToJsonString(key);
    const Value& value = Lookup(object, name);
    if (!kind.accepts(value))
        ThrowWrongType(name, kind.name);
    return ValueAs<T>(value);
}

template <typename T>
std::vector<T> ReadArray(const Value& object, const ZURUnicodeString& key, const Kind& kind) {
    const std::string name = ToJsonString(key);
    const Value& value = Lookup(object, name);
    // The array test is needed because the library iterates over a lone number as if it were one
    // element, and over null as if it were empty, so both could pass all_of. One wrong element
    // refuses the whole array before any result is built.
    if (!value.is_array() || !std::all_of(value.begin(), value.end(), kind.accepts))
        ThrowWrongType(name, std::string("an array whose every element is ") + kind.name);
    std::vector<T> values;
    values.reserve(value.size());
    for (const Value& element : value)
        values.push_back(ValueAs<T>(element));
    return values;
}

}  // namespace

JIStream::JIStream() : object_(std::make_unique<Object>()) {}
JIStream::~JIStream() = default;
// Copies the whole object, a recursive operation whose depth Parse has bounded.
JIStream::JIStream(const JIStream& other) : object_(std::make_unique<Object>(*other.object_)) {}
JIStream& JIStream::operator=(const JIStream& other) {
    *object_ = *other.object_;
    return *this;
}
// A moved-from stream keeps an object of its own, so it still reads as empty rather than faulting.
JIStream::JIStream(JIStream&& other) noexcept : object_(std::make_unique<Object>()) {
    std::swap(object_, other.object_);
}
// A swap, so the source receives this stream's former object.
JIStream& JIStream::operator=(JIStream&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
}

// The JSON library parses without recursion, but a value nested a million deep would still cost
// tens of megabytes and make every recursive operation on it (a copy, a comparison) a stack
// overflow. A container that opens below kMaxDepth is dropped unbuilt and the text refused.
bool JIStream::Parse(const ZURUnicodeString& text, bool strict) {
    // Emptied first, so that each failing path below leaves an empty object and no values from an
    // earlier text.
    object_->value = Value::object();
    bool tooDeep = false;
    const Value::parser_callback_t refuseDeepNesting =
        [&tooDeep](int depth, Value::parse_event_t event, Value& /*parsed*/) {
            const bool opens = event == Value::parse_event_t::object_start ||
                               event == Value::parse_event_t::array_start;
            // The outermost container opens at depth 0, so 1000 nested levels pass and the next,
            // at depth 1000, is refused.
            if (opens && depth >= kMaxDepth) {
                // Returning false only makes the library drop this container and parse on, which
                // could still yield an object with a part missing. The flag lets the whole text be
                // refused.
                tooDeep = true;
                return false;
            }
            return true;
        };
    const char* begin = text.ConvertToChar();
    const char* end = begin + text.GetLengthInByte();
    try {
        // With exceptions off, malformed text gives a discarded value, which is not an object and
        // so fails the test below.
        Value parsed = Value::parse(begin, end, refuseDeepNesting, /*allow_exceptions=*/false,
                                    /*ignore_comments=*/!strict);
        if (tooDeep || !parsed.is_object())
            return false;
        object_->value = std::move(parsed);
        return true;
    } catch (const std::exception&) {  // out of memory, or a size the library cannot hold
        return false;
    }
}

// The key is converted as in the readers, so both look up the same name. True does not promise a
// successful read: null exists under its key, yet no reader accepts it.
bool JIStream::Exist(const ZURUnicodeString& key) const {
    return object_->value.contains(ToJsonString(key));
}

bool JIStream::ReadBoolean(const ZURUnicodeString& key) const {
    return Read<bool>(object_->value, key, kBoolean);
}

int JIStream::ReadInteger(const ZURUnicodeString& key) const {
    return Read<int>(object_->value, key, kInt);
}

unsigned long long JIStream::ReadUint64(const ZURUnicodeString& key) const {
    return Read<unsigned long long>(object_->value, key, kUint64);
}

double JIStream::ReadDouble(const ZURUnicodeString& key) const {
    return Read<double>(object_->value, key, kDouble);
}

ZURUnicodeString JIStream::ReadString(const ZURUnicodeString& key) const {
    return Read<ZURUnicodeString>(object_->value, key, kString);
}

std::vector<bool> JIStream::ReadBooleans(const ZURUnicodeString& key) const {
    return ReadArray<bool>(object_->value, key, kBoolean);
}

std::vector<int> JIStream::ReadIntegers(const ZURUnicodeString& key) const {
    return ReadArray<int>(object_->value, key, kInt);
}

std::vector<double> JIStream::ReadDoubles(const ZURUnicodeString& key) const {
    return ReadArray<double>(object_->value, key, kDouble);
}

std::vector<ZURUnicodeString> JIStream::ReadStrings(const ZURUnicodeString& key) const {
    return ReadArray<ZURUnicodeString>(object_->value, key, kString);
}

}  // namespace JSON
