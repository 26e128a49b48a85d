// The Base64 alphabet, shared by the encoder, which writes it, and the decoder, whose table is
// checked against it at compile time. Constants only; not installed.
#pragma once

namespace lvrutl::internal {

// The 6-bit values 0-63 in order; "=" pads an incomplete final group.
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kBase64Padding = '=';
constexpr unsigned kBase64Values = 64;
static_assert(sizeof kBase64Alphabet == kBase64Values + 1, "64 characters and the NUL");

}  // namespace lvrutl::internal
