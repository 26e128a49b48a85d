// JSON::JOStream: a JSON object built value by value under string keys, then written out as JSON
// text. The stream owns what it holds (copies of the keys and values added). One stream is used
// by one thread at a time; distinct streams may be used on different threads.
#pragma once

#include <memory>
#include <vector>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

namespace JSON {

class LVRUTL_API JOStream {
public:
    // An empty object: ToString() gives "{}".
    JOStream();
    ~JOStream();
    JOStream(const JOStream& other);
    JOStream& operator=(const JOStream& other);
    JOStream(JOStream&& other) noexcept;
    JOStream& operator=(JOStream&& other) noexcept;

    // Stores value under key, replacing what the key held. A double that is not finite has no
    // JSON number and is written as the string "NaN", "Infinity" or "-Infinity" (alone or in an
    // array), which JIStream's ReadDouble and ReadDoubles read back. A null text is stored as an
    // empty string.
    void Add(const ZURUnicodeString& key, bool value);
    void Add(const ZURUnicodeString& key, int value);
    void Add(const ZURUnicodeString& key, unsigned long long value);
    void Add(const ZURUnicodeString& key, double value);
    void Add(const ZURUnicodeString& key, const ZURUnicodeString& value);
    // Without it a text literal would convert to bool, the better match.
    void Add(const ZURUnicodeString& key, const char* value);
    void Add(const ZURUnicodeString& key, const std::vector<bool>& values);
    void Add(const ZURUnicodeString& key, const std::vector<int>& values);
    void Add(const ZURUnicodeString& key, const std::vector<double>& values);
    void Add(const ZURUnicodeString& key, const std::vector<ZURUnicodeString>& values);

    // The object as compact JSON text, its keys in byte order. Bytes of keys and strings that are
    // not valid UTF-8 are written as U+FFFD, since JSON text is UTF-8. Never throws.
    ZURUnicodeString ToString() const;

private:
    struct Object;  // the object built; defined where the JSON library is
    std::unique_ptr<Object> object_;
};

}  // namespace JSON
