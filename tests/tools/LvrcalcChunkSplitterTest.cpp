// WholeRecordsLength: chunks are cut after whole records only, never inside a quoted field,
// never between the CR and the LF of a line end.
#include "input/ChunkSplitter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct Case {
    const char* text;
    std::size_t length;
};

TEST(LvrcalcChunkSplitter, CutsAfterTheLastWholeRecord) {
    const Case cases[] = {
        {"", 0},
        {"a,b", 0},                // no line end yet
        {"a,b\n", 4},              // one record
        {"a\nb\nc", 4},            // the last record may go on
        {"a\r\nb", 3},             // CR LF
        {"a\rb", 2},               // CR alone, with a byte after it
        {"a\r", 0},                // an LF may follow
        {"a\nb\r", 2},             // the same, after a whole record
        {"\"x\ny\"\n", 6},         // a line end in quotes is no cut
        {"\"x\ny\n", 0},           // the quoted field is still open
        {"a\n\"x\ny", 2},          // open after a whole record
        {"\"x\"\"\ny\"\nz", 8},    // a doubled quote inside
        {"\"\"\"\"\n", 5},         // a field that is one quote
        {"\"a\r\"\r\n", 6},        // a CR in quotes
        {"a,\"\",b\n\"\"\n", 10},  // empty quoted fields
        {"\n\n\n", 3},             // blank lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(lvrcalc::WholeRecordsLength(c.text), c.length);
    }
    EXPECT_EQ(lvrcalc::WholeRecordsLength(std::string_view("a\0b\n", 4)), 4u);
}

// The record ends of text's first length bytes, found going forward with the quoting state.
std::size_t ForwardWholeRecords(const std::string& text, std::size_t length) {
    bool quoted = false;
    std::size_t whole = 0;
    for (std::size_t at = 0; at < length; ++at) {
        const char c = text[at];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '\n') {
            whole = at + 1;
        } else if (!quoted && c == '\r' && at + 1 < length && text[at + 1] != '\n') {
            whole = at + 1;
        }
    }
    return whole;
}

TEST(LvrcalcChunkSplitter, EveryCutOfRandomCsvEndsAWholeRecord) {
    std::mt19937 random(27);
    const char pieces[] = {'a', ',', '"', '\n', '\r', '\0', 'b'};
    std::uniform_int_distribution<std::size_t> piece(0, sizeof(pieces) - 1);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int i = 0; i < 60; ++i) {
            text += pieces[piece(random)];
        }
        for (std::size_t length = 0; length <= text.size(); ++length) {
            ASSERT_EQ(lvrcalc::WholeRecordsLength(std::string_view(text).substr(0, length)),
                      ForwardWholeRecords(text, length))
                << "the first " << length << " bytes of a text of round " << round;
        }
    }
}

}  // namespace
