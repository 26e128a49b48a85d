// LVRUTLFileOutputStream: an LVRUTLOutputStream on a file opened by the standard I/O library, or
// on the process's standard output. The stream owns its handle; copies share it, and the handle
// is closed exactly once: by the first fclose() of any copy (every copy then answers isOpen()
// false) or by the last copy to go. Standard output is flushed instead of closed, so the rest of
// the process can go on writing to it. A stream and its copies are used by one thread at a time.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/binary/LVRUTLOutputStream.h"

class LVRUTL_API LVRUTLFileOutputStream : public LVRUTLOutputStream {
public:
    // A null fileName writes to standard output. Otherwise fileName is made safe with
    // LVRUTLFileTools::ConvertToSafeFileName, which turns every separator into "_": it names a
    // file in the current directory, never a path. append opens with "a" (created if missing),
    // otherwise "w+b" (created or truncated). When the open fails the stream is not open.
    LVRUTLFileOutputStream(const char* fileName, bool append);
    // Copies share the handle of the stream they copy; nothing is opened. Assigning releases the
    // handle the stream held (closing it when no other copy holds it).
    LVRUTLFileOutputStream(const LVRUTLFileOutputStream& other);
    LVRUTLFileOutputStream& operator=(const LVRUTLFileOutputStream& other);
    ~LVRUTLFileOutputStream() override;

    // Whether the stream has a file: false when the open failed and once any copy closed it.
    // Without one, every operation below fails with its error result and writes nothing:
    // fwrite 0, putline, endl and fflush EOF, fseek and getStreamPos -1, fclose 0.
    bool isOpen() override;
    // The standard fwrite: the number of whole items written.
    int fwrite(const void* data, unsigned int size, unsigned int count) override;
    // line, then CR LF; the result of writing the LF (10, or EOF on failure).
    int putline(const char* line) override;
    // CR LF; the result of writing the LF.
    int endl() override;
    // The standard fflush of this stream's file alone.
    int fflush() override;
    int fseek(int offset, int whence) override;
    // Closes the handle for this stream and its copies and returns the close result (standard
    // output is flushed and the flush result returned); 0 when the stream was not open.
    int fclose() override;
    // The standard ftell.
    int getStreamPos() const override;

private:
    struct SharedHandle;

    std::shared_ptr<SharedHandle> handle_;  // the same record for every copy
    std::string fileName_;                  // as opened; empty for standard output
};
