/*
 * Forwards both peer calls to OpenSSL's EVP block functions, which take the output pointer before
 * the input, and reports the peer as present.
 */
#include "Base64Peer.h"

#include <openssl/evp.h>

namespace lvrbench {

const char* OpenSslAbsence() {
    return nullptr;
}

int OpenSslEncode(const unsigned char* in, int length, unsigned char* out) {
    return EVP_EncodeBlock(out, in, length);
}

int OpenSslDecode(const unsigned char* in, int length, unsigned char* out) {
    return EVP_DecodeBlock(out, in, length);
}

}  // namespace lvrbench
