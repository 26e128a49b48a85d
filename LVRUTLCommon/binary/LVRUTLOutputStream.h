// LVRUTLOutputStream: the write-only stream interface that record writers (above all
// LVRUTLBinaryOutputStream) write through, so the same bytes can go to a file or into memory.
// Modelled on the standard I/O calls; LVRUTLFileOutputStream and LVRUTLInMemoryOutputStream
// implement it. No data of its own. A stream object is used by one thread at a time.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"

class LVRUTL_API LVRUTLOutputStream {
public:
    LVRUTLOutputStream(const LVRUTLOutputStream&) = default;
    LVRUTLOutputStream& operator=(const LVRUTLOutputStream&) = default;

protected:
    LVRUTLOutputStream() = default;
    // Streams are destroyed through their own type, never through this interface. Declared
    // before the operations: its slots come first.
    virtual ~LVRUTLOutputStream();

public:
    // The declaration order below is the order of the virtual slots, which hosts built against
    // the library rely on: keep it, and add new operations only after the last one.
    virtual bool isOpen() = 0;
    // Writes count items of size bytes; the result counts what the implementation says (items
    // for a file, bytes in memory).
    virtual int fwrite(const void* data, unsigned int size, unsigned int count) = 0;
    // Writes line and a line end.
    virtual int putline(const char* line) = 0;
    // Writes a line end.
    virtual int endl() = 0;
    virtual int fflush() = 0;
    // whence is SEEK_SET, SEEK_CUR or SEEK_END; 0 on success.
    virtual int fseek(int offset, int whence) = 0;
    virtual int fclose() = 0;
    // The write position; positions are 32-bit.
    virtual int getStreamPos() const = 0;
};
