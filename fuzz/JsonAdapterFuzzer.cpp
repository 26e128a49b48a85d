// Fuzz target: the JSON adapter over the JSON streams. The input is used twice. As text it is
// parsed, lenient and strict, and every kind is read under a few keys: a read answers 0 for a
// present key and -1 for a missing one, only a present key's reader may throw (the stream's
// exception for a value of another type, caught here), and every buffer read is released. As
// bytes it gives typed values and a buffer, which are written to a JOStream, printed, parsed back
// and read through the adapter: each must come back exactly as written.

#include "FuzzInput.h"

#include "LVRUTLCommon/adapters/LVRUTLJsonAdapter.h"
#include "LVRUTLCommon/platform/JSONJIStream.h"
#include "LVRUTLCommon/platform/JSONJOStream.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

using Adapter = LVRUTLJsonAdapter;
using lvrfuzz::Require;

// One read under key: its status must say whether the key is there, and a throw must come
// from a present key's reader.
template <typename Read>
void Attempt(bool present, Read read) {
    try {
        Require(read() == (present ? 0 : -1), "a read answers 0 when present, -1 when missing");
    } catch (const std::exception&) {
        Require(present, "a missing key is answered, not thrown");
    }
}

void ReadEveryKind(const JSON::JIStream& in, const ZURUnicodeString& key) {
    const bool present = in.Exist(key);
    bool b = false;
    int i = 0;
    unsigned long long u = 0;
    double d = 0;
    ZURUnicodeString s;
    std::vector<bool> bools;
    std::vector<int> ints;
    std::vector<double> doubles;
    std::vector<ZURUnicodeString> strings;
    Attempt(present, [&] { return Adapter::ReadBool(in, key, b); });
    Attempt(present, [&] { return Adapter::ReadInt(in, key, i); });
    Attempt(present, [&] { return Adapter::ReadUint64(in, key, u); });
    Attempt(present, [&] { return Adapter::ReadDouble(in, key, d); });
    Attempt(present, [&] { return Adapter::ReadString(in, key, s); });
    Attempt(present, [&] { return Adapter::ReadBoolArray(in, key, bools); });
    Attempt(present, [&] { return Adapter::ReadIntArray(in, key, ints); });
    Attempt(present, [&] { return Adapter::ReadDoubleArray(in, key, doubles); });
    Attempt(present, [&] { return Adapter::ReadStringArray(in, key, strings); });
    Attempt(present, [&] {
        const void* data = nullptr;
        unsigned long long size = 0;
        const std::int32_t status = Adapter::ReadBuffer(in, key, data, size);
        Require((data == nullptr) == (size == 0), "a buffer is null exactly when it is empty");
        // Every byte is read, so that the sanitizer sees the whole array.
        unsigned sum = 0;
        for (unsigned long long k = 0; k < size; ++k)
            sum += static_cast<const unsigned char*>(data)[k];
        static_cast<void>(sum);
        Adapter::FreeBuffer(data);
        return status;
    });
}

void ReadAsText(const std::uint8_t* bytes, std::size_t size) {
    const ZURUnicodeString text(reinterpret_cast<const char*>(bytes), size);
    for (bool strict : {false, true}) {
        JSON::JIStream in;
        static_cast<void>(in.Parse(text, strict));  // a refused text reads as an empty object
        for (const char* key : {"a", "b", "key", ""})
            ReadEveryKind(in, key);
    }
}

// A double comes back as it was written, NaN as a NaN.
bool SameDouble(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool SameDoubles(const std::vector<double>& a, const std::vector<double>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameDouble);
}

struct Values {
    bool b = false;
    int i = 0;
    unsigned long long u = 0;
    double d = 0;
    ZURUnicodeString s;
    std::vector<bool> bools;
    std::vector<int> ints;
    std::vector<double> doubles;
    std::vector<ZURUnicodeString> strings;
    std::string buffer;
};

// Texts are made ASCII, NUL included: JSON text is UTF-8, and other bytes would not come back.
std::string Ascii(std::string bytes) {
    for (char& c : bytes)
        c = static_cast<char>(c & 0x7f);
    return bytes;
}

std::vector<ZURUnicodeString> SplitAtCommas(const std::string& text) {
    std::vector<ZURUnicodeString> pieces;
    std::size_t start = 0;
    for (std::size_t comma = text.find(','); comma != std::string::npos;
         comma = text.find(',', start)) {
        pieces.emplace_back(text.data() + start, comma - start);
        start = comma + 1;
    }
    pieces.emplace_back(text.data() + start, text.size() - start);
    return pieces;
}

Values FromBytes(const std::uint8_t* bytes, std::size_t size) {
    lvrfuzz::ByteReader reader(bytes, size);
    Values v;
    v.b = (reader.Int() & 1) != 0;
    v.i = reader.Int();
    const auto high = static_cast<std::uint32_t>(reader.Int());
    v.u = static_cast<unsigned long long>(high) << 32 | static_cast<std::uint32_t>(reader.Int());
    v.d = reader.Real();
    const auto count = static_cast<std::uint32_t>(reader.Int()) % 8;
    for (std::uint32_t k = 0; k < count; ++k) {
        v.bools.push_back((reader.Int() & 1) != 0);
        v.ints.push_back(reader.Int());
        v.doubles.push_back(reader.Real());
    }
    v.buffer = reader.Rest();
    const std::string text = Ascii(v.buffer);
    v.s = ZURUnicodeString(text.data(), text.size());
    v.strings = SplitAtCommas(text);
    return v;
}

void RoundTrip(const Values& v) {
    JSON::JOStream out;
    Adapter::WriteBool(out, "bool", v.b);
    Adapter::WriteInt(out, "int", v.i);
    Adapter::WriteUint64(out, "uint64", v.u);
    Adapter::WriteDouble(out, "double", v.d);
    Adapter::WriteString(out, "string", v.s);
    Adapter::WriteBoolArray(out, "bools", v.bools);
    Adapter::WriteIntArray(out, "ints", v.ints);
    Adapter::WriteDoubleArray(out, "doubles", v.doubles);
    Adapter::WriteStringArray(out, "strings", v.strings);
    Adapter::WriteBuffer(out, "buffer", v.buffer.data(), v.buffer.size());

    JSON::JIStream in;
    Require(in.Parse(out.ToString(), /*strict=*/true), "the written text parses");
    Values back;
    const void* data = nullptr;
    unsigned long long size = 0;
    const std::int32_t statuses[] = {
        Adapter::ReadBool(in, "bool", back.b),
        Adapter::ReadInt(in, "int", back.i),
        Adapter::ReadUint64(in, "uint64", back.u),
        Adapter::ReadDouble(in, "double", back.d),
        Adapter::ReadString(in, "string", back.s),
        Adapter::ReadBoolArray(in, "bools", back.bools),
        Adapter::ReadIntArray(in, "ints", back.ints),
        Adapter::ReadDoubleArray(in, "doubles", back.doubles),
        Adapter::ReadStringArray(in, "strings", back.strings),
        Adapter::ReadBuffer(in, "buffer", data, size),
    };
    for (std::int32_t status : statuses)
        Require(status == 0, "every key written is read");
    Require(back.b == v.b && back.i == v.i && back.u == v.u, "scalars come back");
    Require(SameDouble(back.d, v.d), "a double comes back exactly");
    Require(back.s == v.s && back.strings == v.strings, "texts come back");
    Require(back.bools == v.bools && back.ints == v.ints && SameDoubles(back.doubles, v.doubles),
            "arrays come back");
    Require(size == v.buffer.size() && (size == 0 || std::memcmp(data, v.buffer.data(), size) == 0),
            "the buffer comes back");
    Adapter::FreeBuffer(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReadAsText(data, size);
    RoundTrip(FromBytes(data, size));
    return 0;
}
