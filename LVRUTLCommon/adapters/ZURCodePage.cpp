#include "LVRUTLCommon/adapters/ZURCodePage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <streambuf>

#include "LVRUTLCommon/binary/LVRUTLBase64_Decode.h"
#include "LVRUTLCommon/binary/LVRUTLBase64_Encode.h"

static_assert(ZURCodePage::kMaxBase64Bytes == LVRUTLBase64_Encode::kMaxLength,
              "the encoder converts every size the code page takes in one call");

namespace {

// The decoder reads the text in blocks of at most this many characters: large enough that the
// block loop costs nothing, small enough that a short text does not allocate the codec's default.
constexpr std::size_t kDecodeBlock = std::size_t{1} << 20;

// The text as a read-only stream, without a copy.
class TextBuffer : public std::streambuf {
public:
    TextBuffer(const char* text, std::size_t length) {
        // The get area is only read: nothing puts characters back into it.
        char* begin = const_cast<char*>(text);
        setg(begin, begin, begin + length);
    }
};

// The bytes decoded, written straight into the array handed out; a write past its end fails.
class BytesBuffer : public std::streambuf {
public:
    BytesBuffer(unsigned char* bytes, std::size_t capacity) {
        char* begin = reinterpret_cast<char*>(bytes);
        setp(begin, begin + capacity);
    }
    std::size_t Written() const { return static_cast<std::size_t>(pptr() - pbase()); }
};

// At most three bytes come of every four characters of the text.
std::size_t MaxDecodedSize(std::size_t length) {
    return length / 4 * 3 + length % 4;
}

}  // namespace

bool ZURCodePage::ConvertToBase64(const void* data, std::uint32_t size, char*& text) {
    if ((data == nullptr && size > 0) || size > kMaxBase64Bytes)
        return false;
    const std::size_t length = (std::size_t{size} + 2) / 3 * 4;
    char* encoded = new (std::nothrow) char[length + 1];
    if (encoded == nullptr)
        return false;
    LVRUTLBase64_Encode encoder;
    const int written =
        encoder.Encode(static_cast<const char*>(data), static_cast<int>(size), encoded);
    encoded[written] = '\0';
    text = encoded;
    return true;
}

bool ZURCodePage::ConvertFromBase64(const char* text, unsigned char*& data, std::uint32_t& size) {
    if (text == nullptr)
        return false;
    const std::size_t length = std::strlen(text);
    const std::size_t capacity = MaxDecodedSize(length);
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[capacity]);
    if (bytes == nullptr)
        return false;

    TextBuffer in(text, length);
    BytesBuffer out(bytes.get(), capacity);
    std::istream input(&in);
    std::ostream output(&out);
    const auto block = static_cast<int>(std::clamp(length, std::size_t{2}, kDecodeBlock));
    LVRUTLBase64_Decode(block).Decode(input, output);
    if (!output)  // the decoder could not allocate its buffers
        return false;
    const std::size_t decoded = out.Written();
    if (decoded > UINT32_MAX)
        return false;
    data = decoded > 0 ? bytes.release() : nullptr;
    size = static_cast<std::uint32_t>(decoded);
    return true;
}
