/*
 * Checks the JSON writer and reader streams, first as a pair: values added to a JOStream become
 * text, which a JIStream parses and reads back by key. The other cases pin the exact output text,
 * which inputs Parse accepts, what a reader returns or throws for a stored value, how deep nesting
 * may go, and that copies share no state. The larger tables run in loops that trace the row, so a
 * failure names its case.
 */
#include "LVRUTLCommon/platform/JSONJIStream.h"
#include "LVRUTLCommon/platform/JSONJOStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using JSON::JException;
using JSON::JIStream;
using JSON::JOStream;

// Reports a failed parse together with its text but still returns the stream, because the fatal
// ASSERT macros cannot be used in a function that returns a value. The caller then goes on with an
// empty object.
JIStream Parsed(const std::string& text) {
    JIStream in;
    EXPECT_TRUE(in.Parse(ZURUnicodeString(text.data(), text.size()), true)) << text;
    return in;
}

// Takes the length from the string object instead of looking for a terminator, so "a\0b" comes
// back as three bytes and not as "a".
std::string Text(const ZURUnicodeString& s) {
    return std::string(s.ConvertToChar(), static_cast<std::size_t>(s.GetLengthInByte()));
}

TEST(JSONStreamsTest, EveryKindWrittenReadsBackTheSame) {
    // The explicit length is needed: built from the literal alone, the string would end at the
    // NUL.
    const std::string withNul("a\0b", 3);
    JOStream out;
    out.Add("bool", true);
    out.Add("intMin", INT_MIN);
    out.Add("intMax", INT_MAX);
    // 2^64 - 1 fits neither a signed 64-bit integer nor a double, which would round it to 2^64, so
    // this value fails if integers pass through either.
    out.Add("uint64", std::numeric_limits<unsigned long long>::max());
    out.Add("double", 0.1);
    // This literal rounds to the negative subnormal nearest zero. Too few digits in the text, or
    // flushing to zero on the way back, would lose it.
    out.Add("tiny", -4.9e-324);
    out.Add("text", ZURUnicodeString("quote \" backslash \\ tab \t \xC3\xA9"));
    out.Add("nul", ZURUnicodeString(withNul.data(), withNul.size()));
    out.Add("empty", ZURUnicodeString());
    out.Add("bools", std::vector<bool>{true, false, true});
    out.Add("ints", std::vector<int>{INT_MIN, 0, INT_MAX});
    out.Add("doubles", std::vector<double>{1.5, -2.0, 1e300});
    out.Add("texts", std::vector<ZURUnicodeString>{"x", "", "y z"});
    // An empty array shows no element type in the text, yet it must read back as an empty vector
    // and not throw.
    out.Add("none", std::vector<int>{});

    const JIStream in = Parsed(Text(out.ToString()));
    EXPECT_TRUE(in.ReadBoolean("bool"));
    EXPECT_EQ(in.ReadInteger("intMin"), INT_MIN);
    EXPECT_EQ(in.ReadInteger("intMax"), INT_MAX);
    EXPECT_EQ(in.ReadUint64("uint64"), std::numeric_limits<unsigned long long>::max());
    // The comparison is exact although 0.1 has no finite binary form: the written digits must lead
    // back to the very same double.
    EXPECT_EQ(in.ReadDouble("double"), 0.1);
    EXPECT_EQ(in.ReadDouble("tiny"), -4.9e-324);
    EXPECT_EQ(Text(in.ReadString("text")), "quote \" backslash \\ tab \t \xC3\xA9");
    EXPECT_EQ(Text(in.ReadString("nul")), withNul);
    EXPECT_EQ(Text(in.ReadString("empty")), "");
    // The extra parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    EXPECT_EQ(in.ReadBooleans("bools"), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(in.ReadIntegers("ints"), (std::vector<int>{INT_MIN, 0, INT_MAX}));
    EXPECT_EQ(in.ReadDoubles("doubles"), (std::vector<double>{1.5, -2.0, 1e300}));
    EXPECT_EQ(in.ReadStrings("texts"), (std::vector<ZURUnicodeString>{"x", "", "y z"}));
    EXPECT_TRUE(in.ReadIntegers("none").empty());
}

TEST(JSONStreamsTest, ToStringGivesCompactTextWithTheKeysInByteOrder) {
    JOStream out;
    // A stream without any members still gives an object. The call does not close the stream
    // either, as members are added after it.
    EXPECT_EQ(Text(out.ToString()), "{}");
    out.Add("b", 1);
    out.Add("a", "text");  // a literal is a string, not a boolean
    out.Add("c", std::vector<bool>{false});
    out.Add("b", 2.5);  // replaces the integer
    // JSON has no number for NaN, so it is written as the string "NaN", a name ReadDoubles turns
    // back into NaN.
    out.Add("nan", std::nan(""));
    // The cast gives the argument the type of a C string. A null pointer is written as an empty
    // string, not as a JSON null.
    out.Add("null", static_cast<const char*>(nullptr));
    EXPECT_EQ(Text(out.ToString()), R"({"a":"text","b":2.5,"c":[false],"nan":"NaN","null":""})");
}

TEST(JSONStreamsTest, ToStringReplacesBytesThatAreNotUtf8) {
    JOStream out;
    // 0xFF can never occur in UTF-8, and 0xC3 opens a two-byte sequence that the end of the string
    // cuts off. Each is replaced by U+FFFD, the bytes EF BF BD, in the key as well as in the
    // value.
    out.Add("k\xFF", ZURUnicodeString("a\xC3"));
    EXPECT_EQ(Text(out.ToString()), "{\"k\xEF\xBF\xBD\":\"a\xEF\xBF\xBD\"}");
}

TEST(JSONStreamsTest, ParseAcceptsOneObjectAndCommentsOnlyWhenNotStrict) {
    struct Case {
        const char* text;
        bool strict;
        bool read;
    };
    // The lenient rows show how far leniency goes: closed comments are accepted, but a bare null,
    // a second object after the first and a comment left open are still refused.
    const Case cases[] = {
        {"{}", true, true},
        {" \n{\"a\": 1}\t ", true, true},
        {"{\"a\":1,\"a\":2}", true, true},
        {"", true, false},
        {"[1, 2]", true, false},  // not an object
        {"\"text\"", true, false},
        {"null", false, false},
        {"{\"a\":1} x", true, false},
        {"{\"a\":1}{}", false, false},
        {"{\"a\":1,}", true, false},
        {"{\"a\":}", true, false},
        {"{\"a\":\"\xC3\"}", true, false},  // not UTF-8
        {"{/* c */ \"a\": 1 // to the end\n}", false, true},
        {"{/* c */ \"a\": 1}", true, false},
        {"{\"a\": 1 /* open", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.strict ? " (strict)" : " (lenient)"));
        // Each row starts from a stream that already holds a member, so the check for "old" shows
        // that Parse drops earlier contents on success and on failure alike.
        JIStream in = Parsed("{\"old\": true}");
        EXPECT_EQ(in.Parse(c.text, c.strict), c.read);
        EXPECT_FALSE(in.Exist("old"));  // a failed parse leaves an empty object, too
        // "a" must be there exactly when the text was accepted and names it; "{}" is accepted but
        // has no such key, so false is expected.
        EXPECT_EQ(in.Exist("a"), c.read && std::string(c.text).find("\"a\"") != std::string::npos);
    }
    EXPECT_EQ(Parsed("{\"a\":1,\"a\":2}").ReadInteger("a"), 2);  // the last duplicate counts
}

// Each reader on each stored value: the value it gives, or that it throws.
TEST(JSONStreamsTest, ReadersTakeTheirOwnTypeAndThrowOtherwise) {
    // The numbers sit at the edges of the types: 2147483648 is INT_MAX + 1, and "u" holds 2^64 -
    // 1.
    const JIStream in = Parsed(R"({"t": true, "i": -5, "big": 2147483648, "neg": -1,
        "u": 18446744073709551615, "d": 2.5, "whole": 3.0, "s": "x", "n": null,
        "is": [1, 2], "ds": [1, 2.5], "mixed": [1, "a"], "o": {"i": 1},
        "inf": "Infinity", "lower": "nan", "named": ["NaN", null, "-Infinity", 4]})");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* key;
        const char* reader;
        std::function<void()> read;
        bool throws;
    };
    // Conversion goes by the stored form, not by the value: 3.0 is no integer for ReadInteger,
    // while ReadDouble takes -5. ReadDouble also takes null as NaN and "Infinity" by its exact
    // name, but refuses "nan". A single unsuitable element makes an array reader throw for the
    // whole array.
    const Case cases[] = {
        {"t", "ReadBoolean", [&] { EXPECT_TRUE(in.ReadBoolean("t")); }, false},
        {"i", "ReadBoolean", [&] { in.ReadBoolean("i"); }, true},
        {"i", "ReadInteger", [&] { EXPECT_EQ(in.ReadInteger("i"), -5); }, false},
        {"big", "ReadInteger", [&] { in.ReadInteger("big"); }, true},
        {"d", "ReadInteger", [&] { in.ReadInteger("d"); }, true},
        {"whole", "ReadInteger", [&] { in.ReadInteger("whole"); }, true},
        {"s", "ReadInteger", [&] { in.ReadInteger("s"); }, true},
        {"big", "ReadUint64", [&] { EXPECT_EQ(in.ReadUint64("big"), 2147483648ULL); }, false},
        {"u", "ReadUint64", [&] { EXPECT_EQ(in.ReadUint64("u"), ULLONG_MAX); }, false},
        {"neg", "ReadUint64", [&] { in.ReadUint64("neg"); }, true},
        {"d", "ReadUint64", [&] { in.ReadUint64("d"); }, true},
        {"i", "ReadDouble", [&] { EXPECT_EQ(in.ReadDouble("i"), -5.0); }, false},
        {"d", "ReadDouble", [&] { EXPECT_EQ(in.ReadDouble("d"), 2.5); }, false},
        {"n", "ReadDouble", [&] { EXPECT_TRUE(std::isnan(in.ReadDouble("n"))); }, false},
        {"inf", "ReadDouble", [&] { EXPECT_EQ(in.ReadDouble("inf"), inf); }, false},
        {"lower", "ReadDouble", [&] { in.ReadDouble("lower"); }, true},
        {"s", "ReadDouble", [&] { in.ReadDouble("s"); }, true},
        {"inf", "ReadString", [&] { EXPECT_EQ(in.ReadString("inf"), "Infinity"); }, false},
        {"named", "ReadDoubles",
         [&] {
             const std::vector<double> named = in.ReadDoubles("named");
             // The fatal check leaves the lambda before the indexing below could run past the end
             // of a shorter vector.
             ASSERT_EQ(named.size(), 4u);
             EXPECT_TRUE(std::isnan(named[0]) && std::isnan(named[1]));
             EXPECT_EQ(named[2], -inf);
             EXPECT_EQ(named[3], 4.0);
         },
         false},
        {"s", "ReadString", [&] { EXPECT_EQ(in.ReadString("s"), "x"); }, false},
        {"n", "ReadString", [&] { in.ReadString("n"); }, true},
        {"is", "ReadString", [&] { in.ReadString("is"); }, true},
        {"o", "ReadString", [&] { in.ReadString("o"); }, true},
        {"is", "ReadIntegers", [&] { EXPECT_EQ(in.ReadIntegers("is").size(), 2u); }, false},
        {"ds", "ReadIntegers", [&] { in.ReadIntegers("ds"); }, true},
        {"ds", "ReadDoubles", [&] { EXPECT_EQ(in.ReadDoubles("ds")[1], 2.5); }, false},
        {"mixed", "ReadDoubles", [&] { in.ReadDoubles("mixed"); }, true},
        {"mixed", "ReadStrings", [&] { in.ReadStrings("mixed"); }, true},
        {"i", "ReadIntegers", [&] { in.ReadIntegers("i"); }, true},
        {"is", "ReadBooleans", [&] { in.ReadBooleans("is"); }, true},
        {"missing", "ReadBoolean", [&] { in.ReadBoolean("missing"); }, true},
        {"missing", "ReadStrings", [&] { in.ReadStrings("missing"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reader) + " of " + c.key);
        if (!c.throws) {
            EXPECT_NO_THROW(c.read());
            continue;
        }
        // Caught by hand rather than with EXPECT_THROW, because the message is checked too.
        try {
            c.read();
            ADD_FAILURE() << "no exception";
        } catch (const JException& e) {
            // The message must contain the key in quotes. Without them a short key such as i would
            // be found inside almost any word.
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.key + "\""),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_TRUE(in.Exist("n"));  // null is a value
    EXPECT_FALSE(in.Exist("missing"));
}

// The object itself counts as one level, so Nested(3) gives {"a":[[]]}. Levels must be at least 2:
// with 1 the key has no value, and with 0 the count wraps to a huge size.
std::string Nested(int levels) {
    return "{\"a\":" + std::string(static_cast<std::size_t>(levels - 1), '[') +
           std::string(static_cast<std::size_t>(levels - 1), ']') + "}";
}

TEST(JSONStreamsTest, ParseRefusesNestingDeeperThanTheBound) {
    JIStream in;
    EXPECT_TRUE(in.Parse(Nested(JIStream::kMaxDepth).c_str(), true));
    EXPECT_TRUE(in.Exist("a"));
    // The bound is inclusive: kMaxDepth levels parse and one more fails. The same stream is used
    // again, so the check below also shows that "a" from the first parse is gone.
    EXPECT_FALSE(in.Parse(Nested(JIStream::kMaxDepth + 1).c_str(), true));
    EXPECT_FALSE(in.Exist("a"));
}

// A million brackets: neither parsing nor dropping what was read may overflow the stack.
TEST(JSONStreamsTest, ParseOfAMillionBracketsFailsCleanly) {
    const std::size_t million = 1000000;
    const std::string arrays =
        "{\"a\":" + std::string(million, '[') + std::string(million, ']') + "}";
    std::string objects;
    for (std::size_t i = 0; i < million; ++i)
        objects += "{\"a\":";
    // The innermost object needs a value; with two levels the text would be {"a":{"a":0}}.
    objects += "0" + std::string(million, '}');
    const std::string unclosed = std::string(million, '[');
    struct Case {
        const std::string* text;
        bool strict;
    };
    for (const Case& c : {Case{&arrays, true}, Case{&objects, false}, Case{&unclosed, true}}) {
        // A new stream for each text, so that its destruction at the end of the pass is tested
        // along with the parse.
        JIStream in;
        EXPECT_FALSE(in.Parse(ZURUnicodeString(c.text->data(), c.text->size()), c.strict));
    }
}

TEST(JSONStreamsTest, CopiesAreIndependentAndAMovedFromStreamIsEmpty) {
    JIStream first = Parsed(R"({"a": 1})");
    JIStream copy = first;
    // If the two shared their contents, parsing the original again would take "a" away from the
    // copy.
    ASSERT_TRUE(first.Parse(R"({"b": 2})", true));
    EXPECT_EQ(copy.ReadInteger("a"), 1);
    JIStream moved = std::move(copy);
    EXPECT_EQ(moved.ReadInteger("a"), 1);
    EXPECT_FALSE(copy.Exist("a"));  // NOLINT: a moved-from stream stays usable

    JOStream out;
    out.Add("a", 1);
    // Copied between the two additions, so the copy must hold "a" and never see "b".
    JOStream outCopy = out;
    out.Add("b", 2);
    EXPECT_EQ(Text(outCopy.ToString()), R"({"a":1})");
}

}  // namespace
