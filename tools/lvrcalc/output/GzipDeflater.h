// GzipDeflater: compresses text into a gzip stream piece by piece, for -o FILE.gz. The
// compressed bytes are appended to a text of the caller's, which writes them where it wants.
// Owns zlib's state; one thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lvrcalc {

class GzipDeflater {
public:
    // At zlib's default level, as gzip writes.
    GzipDeflater();
    ~GzipDeflater();
    GzipDeflater(const GzipDeflater&) = delete;
    GzipDeflater& operator=(const GzipDeflater&) = delete;

    // Appends to out the compressed bytes that text gives so far (zlib may keep some back).
    void Compress(std::string_view text, std::string& out);
    // Appends the rest and the gzip trailer; the stream is then complete. Compress and Finish
    // may not be called again.
    void Finish(std::string& out);

private:
    struct Stream;

    void Run(std::string_view text, int flush, std::string& out);

    std::unique_ptr<Stream> stream_;
};

}  // namespace lvrcalc
