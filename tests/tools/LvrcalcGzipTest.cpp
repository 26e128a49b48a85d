// lvrcalc's gzip input and output as units: a ByteSource tells gzip by its bytes and reads it
// as text, whatever the name, through files and pipes, member after member; damaged, short and
// trailing data are failures that name the input. GzipDeflater's streams read back (also with
// the system's gzip).

#include "input/ByteSource.h"
#include "output/GzipDeflater.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using ::testing::HasSubstr;

std::string Compressed(const std::string& text) {
    lvrcalc::GzipDeflater deflater;
    std::string out;
    // In uneven pieces, as a writer hands them on.
    for (std::size_t at = 0; at < text.size(); at += 1 + at % 7000) {
        deflater.Compress(std::string_view(text).substr(at, 1 + at % 7000), out);
    }
    deflater.Finish(out);
    return out;
}

std::string Sample(std::size_t records) {
    std::string text = "hole_id,from,to,cu\n";
    for (std::size_t i = 0; i < records; ++i) {
        text += "DH" + std::to_string(i % 13) + "," + std::to_string(i) + "," +
                std::to_string(i + 1) + ",0." + std::to_string(i % 97) + "\n";
    }
    return text;
}

struct ReadOutcome {
    std::string text;
    std::string error;
    bool compressed;
};

// Reads everything a ByteSource gives of fd, in reads of chunk bytes.
ReadOutcome ReadAll(int fd, std::size_t chunk = 4096) {
    lvrcalc::ByteSource source(fd, "in.csv");
    ReadOutcome outcome;
    std::string buffer(chunk, '\0');
    for (;;) {
        const long got = source.Read(buffer.data(), buffer.size());
        if (got <= 0) {
            outcome.error = got < 0 ? source.error() : "";
            break;
        }
        outcome.text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    outcome.compressed = source.compressed();
    return outcome;
}

// Writes bytes into a pipe on a thread of its own, the first few one at a time (the start is
// told from them), then piece bytes at a time, and reads them back.
ReadOutcome ThroughPipe(const std::string& bytes, std::size_t piece) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    std::thread writer([&bytes, piece, fd = ends[1]] {
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t length = std::min(at < 8 ? 1 : piece, bytes.size() - at);
            EXPECT_EQ(write(fd, bytes.data() + at, length), static_cast<ssize_t>(length));
            at += length;
        }
        close(fd);
    });
    ReadOutcome outcome = ReadAll(ends[0], 1000);
    writer.join();
    close(ends[0]);
    return outcome;
}

ReadOutcome ThroughFile(const std::string& bytes) {
    char path[] = "/tmp/lvrcalc-gzip-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    lseek(fd, 0, SEEK_SET);
    ReadOutcome outcome = ReadAll(fd);
    close(fd);
    unlink(path);
    return outcome;
}

TEST(LvrcalcByteSource, TellsGzipByItsBytes) {
    const std::string text = Sample(20000);
    const std::string gzip = Compressed(text);
    ASSERT_LT(gzip.size(), text.size() / 3);
    struct Case {
        const char* name;
        std::string bytes;
        bool compressed;
        std::string text;
    };
    const Case cases[] = {
        {"text", text, false, text},
        {"gzip", gzip, true, text},
        {"two members", gzip + Compressed("more,1,2,3\n"), true, text + "more,1,2,3\n"},
        {"one byte of text", "x", false, "x"},
        {"an empty input", "", false, ""},
        {"the magic's first byte only", "\x1F", false, "\x1F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const ReadOutcome& outcome :
             {ThroughFile(c.bytes), ThroughPipe(c.bytes, 3), ThroughPipe(c.bytes, 4093)}) {
            EXPECT_EQ(outcome.error, "");
            EXPECT_EQ(outcome.compressed, c.compressed);
            EXPECT_TRUE(outcome.text == c.text);
        }
    }
}

TEST(LvrcalcByteSource, BadGzipIsAFailureNamingTheInput) {
    const std::string gzip = Compressed(Sample(5000));
    std::string damaged = gzip;
    for (std::size_t at = 40; at < 200; ++at) {
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    }
    const std::pair<std::string, const char*> cases[] = {
        {gzip.substr(0, gzip.size() / 2), "in.csv: the gzip data ends early"},
        {gzip.substr(0, gzip.size() - 1), "in.csv: the gzip data ends early"},
        {gzip + "trailing text\n", "in.csv: bytes that are not gzip's follow the gzip data"},
        {damaged, "in.csv: the gzip data is damaged"},
    };
    for (const auto& [bytes, message] : cases) {
        SCOPED_TRACE(message);
        for (const ReadOutcome& outcome : {ThroughFile(bytes), ThroughPipe(bytes, 977)}) {
            EXPECT_THAT(outcome.error, HasSubstr(message));
        }
    }
}

// The deflater's stream is gzip's own: the system's gzip reads it back unchanged.
TEST(LvrcalcGzipDeflater, SystemGzipReadsItBack) {
    const std::string text = Sample(3000);
    char path[] = "/tmp/lvrcalc-deflate-XXXXXX";
    const int fd = mkstemp(path);
    const std::string gzip = Compressed(text);
    ASSERT_EQ(write(fd, gzip.data(), gzip.size()), static_cast<ssize_t>(gzip.size()));
    close(fd);
    const std::string command = std::string("gzip -dc < ") + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string back;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        back.append(buffer, got);
    }
    EXPECT_EQ(pclose(pipe), 0);
    unlink(path);
    EXPECT_TRUE(back == text);

    std::string empty;
    lvrcalc::GzipDeflater nothing;
    nothing.Finish(empty);
    EXPECT_EQ(ThroughFile(empty).text, "");
    EXPECT_TRUE(ThroughFile(empty).compressed);
}

}  // namespace
