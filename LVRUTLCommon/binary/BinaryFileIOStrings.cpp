// NUL-terminated 8-bit strings on a file, read and written one byte at a time.
#include "LVRUTLCommon/binary/LVRUTLBinaryFileIO.h"

#include <cstring>

// The NUL is the only delimiter these functions share: Writes puts out the bytes and then the NUL,
// and the readers take one byte per fgetc until they meet it, so a file that ends first gives -1
// or null.
int LVRUTLBinaryFileIO::Writes(const char* s, FILE* f) {
    const std::size_t length = std::strlen(s);
    if (std::fwrite(s, 1, length, f) != length) {
        return -1;
    }
    const char nul = '\0';
    return std::fwrite(&nul, 1, 1, f) == 1 ? 0 : -1;
}

int LVRUTLBinaryFileIO::Reads(char* buf, FILE* f) {
    for (char* next = buf;; ++next) {
        // Held as an int because a char could not tell EOF from the byte 0xff.
        const int byte = std::fgetc(f);
        if (byte == EOF) {
            return -1;
        }
        *next = static_cast<char>(byte);
        if (byte == '\0') {
            return 0;
        }
    }
}

int LVRUTLBinaryFileIO::ReadMax(char* buf, FILE* f, int max) {
    if (max < 0) {
        return -1;  // no room even for the NUL: nothing is read, nothing is stored
    }
    int stored = 0;
    for (;;) {
        const int byte = std::fgetc(f);
        if (byte == EOF) {
            return -1;
        }
        buf[stored++] = static_cast<char>(byte);
        if (byte == '\0' || stored > max) {
            break;
        }
    }
    if (stored >= max) {
        buf[max] = '\0';
    }
    return stored;
}

const char* LVRUTLBinaryFileIO::StringRead(ZURUnicodeString& s, FILE* f) {
    for (;;) {
        const int byte = std::fgetc(f);
        if (byte == EOF) {
            return nullptr;
        }
        if (byte == '\0') {
            return s.ConvertToChar();
        }
        s += ZURUnicodeChar(static_cast<char>(byte));
    }
}

const char* LVRUTLBinaryFileIO::ReadNullTerminatedString(ZURUnicodeString& s, char* src) {
    for (const char* p = src; *p != '\0'; ++p) {
        s += ZURUnicodeChar(*p);
    }
    return s;
}
