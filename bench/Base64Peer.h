// OpenSSL's whole-buffer Base64 codec, the peer of the Base64 benchmarks, or a stand-in that
// says why it is absent when the configure step did not find it. No state; any thread.
#pragma once

namespace lvrbench {

// Why the peer cannot run; null when it can.
const char* OpenSslAbsence();
// EVP_EncodeBlock: the padded text of length bytes and a NUL; returns the characters before it.
int OpenSslEncode(const unsigned char* in, int length, unsigned char* out);
// EVP_DecodeBlock: three bytes for each four characters of the alphabet (padding decodes as zero
// bits; blanks are trimmed at both ends only); -1 for any other character in the text.
int OpenSslDecode(const unsigned char* in, int length, unsigned char* out);

}  // namespace lvrbench
