#include "output/GzipDeflater.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace lvrcalc {
namespace {

constexpr int kGzipWindow = 15 + 16;  // zlib's window bits, plus 16 for the gzip wrapper
constexpr int kMemoryLevel = 8;       // zlib's default
constexpr std::size_t kOutStep = 1 << 16;

}  // namespace

struct GzipDeflater::Stream {
    z_stream stream{};

    Stream() {
        if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, kMemoryLevel,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~Stream() { deflateEnd(&stream); }
};

GzipDeflater::GzipDeflater() : stream_(std::make_unique<Stream>()) {}

GzipDeflater::~GzipDeflater() = default;

void GzipDeflater::Compress(std::string_view text, std::string& out) {
    // zlib counts in 32 bits: a larger text goes in pieces.
    constexpr std::size_t kPiece = 1u << 30;
    while (text.size() > kPiece) {
        Run(text.substr(0, kPiece), Z_NO_FLUSH, out);
        text.remove_prefix(kPiece);
    }
    Run(text, Z_NO_FLUSH, out);
}

void GzipDeflater::Finish(std::string& out) {
    Run({}, Z_FINISH, out);
}

void GzipDeflater::Run(std::string_view text, int flush, std::string& out) {
    z_stream& stream = stream_->stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    for (;;) {
        const std::size_t before = out.size();
        out.resize(before + kOutStep);
        stream.next_out = reinterpret_cast<Bytef*>(&out[before]);
        stream.avail_out = static_cast<uInt>(kOutStep);
        const int status = deflate(&stream, flush);
        out.resize(out.size() - stream.avail_out);
        // With room left over, zlib has taken everything it was given (and, finishing, ended
        // the stream); deflate cannot fail on a stream set up as this one is.
        if (status == Z_STREAM_END || (stream.avail_out != 0 && flush != Z_FINISH)) {
            return;
        }
    }
}

}  // namespace lvrcalc
