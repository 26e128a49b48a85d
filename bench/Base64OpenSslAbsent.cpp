#include "Base64Peer.h"

namespace lvrbench {

// Built in place of Base64OpenSsl.cpp when the configure step found no OpenSSL.
const char* OpenSslAbsence() {
    return "OpenSSL was not found at configure time (Debian: libssl-dev)";
}

int OpenSslEncode(const unsigned char*, int, unsigned char*) {
    return -1;
}

int OpenSslDecode(const unsigned char*, int, unsigned char*) {
    return -1;
}

}  // namespace lvrbench
