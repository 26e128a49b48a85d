// Temporary file and directory names: a prefix and a 36-letter tag that tells apart the names
// made in distinct ticks, processes and threads, and in one thread within one tick by a counter.
#include "LVRUTLCommon/files/LVRUTLFileTools.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "LVRUTLCommon/files/internal/NameInDirectory.h"
#include "LVRUTLCommon/platform/ZURFileSystem.h"
#include "LVRUTLCommon/platform/ZURProcessServices.h"

namespace {

// Wraps from 65535 to 0; two names with the same tick, process and thread differ by it.
std::atomic<std::uint16_t> g_tempNameCounter{0};

// Attempts of CreateTemporaryDirectory: a fresh tag makes a clash with an existing name all but
// impossible, so running out of them means that creation itself fails.
constexpr int kDirectoryAttempts = 100;

// The bytes of value, least significant first, two letters each: 'A' plus the high nibble, then
// 'A' plus the low nibble.
void AppendTag(std::string& tag, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        const auto byte = static_cast<unsigned>(value & 0xFFu);
        tag += static_cast<char>('A' + (byte >> 4));
        tag += static_cast<char>('A' + (byte & 0x0Fu));
        value >>= 8;
    }
}

std::string FreshTag() {
    const std::uint32_t pid = ZURGetCurrentProcessId();
    const std::uint32_t tid = ZURGetCurrentThreadId();
    const std::uint64_t ticks = ZURGetTickCount64();
    const std::uint16_t count = g_tempNameCounter.fetch_add(1, std::memory_order_relaxed);
    std::string tag;
    tag.reserve(36);
    AppendTag(tag, ticks, 8);
    AppendTag(tag, pid, 4);
    AppendTag(tag, tid, 4);
    AppendTag(tag, count, 2);
    return tag;
}

}  // namespace

ZURUnicodeString LVRUTLFileTools::GetPathOfTempFileName(const ZURUnicodeString& prefix) {
    ZURUnicodeString name = prefix + FreshTag().c_str();
    if (!lvrutl::internal::StaysInDirectory(name))
        return ZURUnicodeString();
    ZURUnicodeString* handedOver = nullptr;
    const std::int32_t status = ZURGetTempDirectory(&handedOver);
    const std::unique_ptr<ZURUnicodeString> directory(handedOver);
    if (status < 0 || directory == nullptr)
        return ZURUnicodeString();
    ZURMakePath(directory.get(), &name);
    return *directory;
}

// The directory is created owner-only, and creation fails on whatever already exists at the
// name, so no one else can have planted it or see into it.
ZURUnicodeString LVRUTLFileTools::CreateTemporaryDirectory(const ZURUnicodeString& prefix) {
    for (int attempt = 0; attempt < kDirectoryAttempts; ++attempt) {
        const ZURUnicodeString path = GetPathOfTempFileName(prefix);
        if (path.GetLengthInChar() == 0)
            return path;
        if (ZURCreatePrivateDirectory(path) >= 0)
            return path;
    }
    return ZURUnicodeString();
}
