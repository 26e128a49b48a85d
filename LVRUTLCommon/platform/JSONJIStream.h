// JSON::JIStream: a JSON object read from text, whose values hosts look up by key and read as
// typed values. The stream owns its parsed copy of the text; the values read are the caller's.
// One stream is used by one thread at a time; distinct streams may be used on different threads.
#pragma once

#include <memory>
#include <vector>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/JSONJException.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

namespace JSON {

class LVRUTL_API JIStream {
public:
    // Arrays and objects nested deeper than this are refused by Parse: a value built from hostile
    // text then stays small, and copying it cannot exhaust the stack.
    static constexpr int kMaxDepth = 1000;

    // An empty object: every key is missing.
    JIStream();
    ~JIStream();
    JIStream(const JIStream& other);
    JIStream& operator=(const JIStream& other);
    JIStream(JIStream&& other) noexcept;
    JIStream& operator=(JIStream&& other) noexcept;

    // Reads text, which must hold one JSON object (UTF-8: other bytes make the text refused) and
    // nothing else but white space.
    // strict asks for standard JSON; without it, comments (// to the line end and /* */) are
    // allowed wherever white space is. When the object nests arrays and objects deeper than
    // kMaxDepth, or the text is anything else, answers false and the stream holds an empty
    // object. Of duplicate keys the last one counts. Never throws.
    [[nodiscard]] bool Parse(const ZURUnicodeString& text, bool strict);

    // Whether the object has a value (of any type, null included) under key.
    [[nodiscard]] bool Exist(const ZURUnicodeString& key) const;

    // The value under key. Each reader throws JException when the key is missing or its value
    // has another type: ReadBoolean takes true and false only; ReadInteger an integer number in
    // the range of int; ReadUint64 an integer number from 0 to 2^64 - 1; ReadDouble any number,
    // the strings "NaN", "Infinity" and "-Infinity" as those doubles (as JOStream writes them),
    // and null as NaN (as texts written before the names were have them); ReadString a string.
    // The array readers take an array whose every element their scalar reader takes (an empty
    // array gives an empty vector).
    bool ReadBoolean(const ZURUnicodeString& key) const;
    int ReadInteger(const ZURUnicodeString& key) const;
    unsigned long long ReadUint64(const ZURUnicodeString& key) const;
    double ReadDouble(const ZURUnicodeString& key) const;
    ZURUnicodeString ReadString(const ZURUnicodeString& key) const;
    std::vector<bool> ReadBooleans(const ZURUnicodeString& key) const;
    std::vector<int> ReadIntegers(const ZURUnicodeString& key) const;
    std::vector<double> ReadDoubles(const ZURUnicodeString& key) const;
    std::vector<ZURUnicodeString> ReadStrings(const ZURUnicodeString& key) const;

private:
    struct Object;  // the parsed object; defined where the JSON library is
    std::unique_ptr<Object> object_;
};

}  // namespace JSON
