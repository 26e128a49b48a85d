// ZURCodePage: the host's code-page conversions between bytes and Base64 text, over the library's
// own codec (LVRUTLBase64_Encode and LVRUTLBase64_Decode). It lives beside the adapters rather than
// in platform/ because it rests on the codec in binary/, a floor above platform/; the JSON adapter
// is its only user. Results are new arrays that the caller owns and releases with delete[].
// Stateless: any thread may call it.
#pragma once

#include <cstdint>

#include "LVRUTLCommon/LVRUTLExport.h"

class LVRUTL_API ZURCodePage {
public:
    ZURCodePage() = default;
    ZURCodePage& operator=(const ZURCodePage&) { return *this; }
    ZURCodePage& operator=(ZURCodePage&&) noexcept { return *this; }

    // The largest size ConvertToBase64 takes: its text, 4 * ceil(size / 3) characters, must fit
    // the int that counts a platform string's length.
    static constexpr std::uint32_t kMaxBase64Bytes = 1610612733;

    // text becomes a new NUL-terminated array holding size bytes of data as single-line Base64
    // with padding (the empty text for size 0, data then may be null). Answers false, with text
    // untouched and nothing of data read, for a null data with a size above 0, a size above
    // kMaxBase64Bytes, or when the text cannot be allocated.
    static bool ConvertToBase64(const void* data, std::uint32_t size, char*& text);

    // Decodes the NUL-terminated Base64 text, skipping every character outside the alphabet:
    // data becomes a new array of the size bytes decoded, or null when they are none (size 0).
    // Answers false, with data and size untouched, for a null text or when the bytes cannot be
    // allocated.
    static bool ConvertFromBase64(const char* text, unsigned char*& data, std::uint32_t& size);
};
