/*
 * Checks the value records behind LVRUTLExpression: how they are created, changed, copied,
 * converted by the getters and recycled. Tests draw records through the fixture's chain pointer
 * and give them back with ExprValueDelete, which parks a record on that chain instead of freeing
 * it, ready for the next creator. Only idle records are on the chain, and the fixture's destructor
 * frees those with ExprCleanup. A record still in use is out of its reach, so a test has to delete
 * what it creates.
 */
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using LVR = LVRUTLExpression;

class ExprValuesTest : public ::testing::Test {
protected:
    // Runs after the test body even when an ASSERT has left it early, so records already parked
    // are freed in that case too.
    ~ExprValuesTest() override { LVR::ExprCleanup(&chain); }

    // Head of the list of idle records, null when there is none to reuse. It is passed by address
    // because creators and ExprValueDelete both move the head.
    LVRUTLExprValue* chain = nullptr;
};

TEST_F(ExprValuesTest, NewRecordIsUnsetAndCountsAsNull) {
    LVRUTLExprValue* v = LVR::ExprValueNew(&chain);
    // Unset and null are two different types, though ExprValueIsNull answers true for both.
    EXPECT_EQ(LVR::ExprValueType(v), LVRUTL_TYPE_UNSET);
    EXPECT_TRUE(LVR::ExprValueIsNull(v));
    LVR::ExprValueDelete(v, &chain);
}

TEST_F(ExprValuesTest, ChainHandsRecordsBackLastInFirstOut) {
    LVRUTLExprValue* a = LVR::ExprValueNewInt(1, &chain);
    LVRUTLExprValue* b = LVR::ExprValueNewString(ZURUnicodeString("text"), &chain);
    // Creating records adds nothing to the chain: a record is linked there only once it has been
    // deleted.
    EXPECT_EQ(chain, nullptr);

    LVR::ExprValueDelete(a, &chain);
    LVR::ExprValueDelete(b, &chain);
    // The record deleted last becomes the head, so the chain is now b, then a. Reading b here is
    // valid because deletion parks the record without freeing it, and its type is reset at that
    // moment, not on reuse.
    EXPECT_EQ(chain, b);
    EXPECT_EQ(LVR::ExprValueType(b), LVRUTL_TYPE_UNSET);

    // Recycled records come back emptied and then take their new type.
    LVRUTLExprValue* first = LVR::ExprValueNewReal(2.5, &chain);
    // The first creator took b, which had held a string and now holds a real, so this one gets a
    // and the chain is empty again.
    LVRUTLExprValue* second = LVR::ExprValueNew(&chain);
    EXPECT_EQ(first, b);
    EXPECT_EQ(second, a);
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(LVR::ExprValueType(first), LVRUTL_TYPE_REAL);
    EXPECT_EQ(LVR::ExprValueReal(first), 2.5);
    EXPECT_EQ(LVR::ExprValueType(second), LVRUTL_TYPE_UNSET);

    LVR::ExprValueDelete(first, &chain);
    LVR::ExprValueDelete(second, &chain);
    // Deleting a null record does nothing, so the head stays at the record deleted before it.
    LVR::ExprValueDelete(nullptr, &chain);
    EXPECT_EQ(chain, second);
}

TEST_F(ExprValuesTest, CleanupFreesTheWholeChainAndEmptiesIt) {
    // An empty chain may be cleaned up. Cleanup can also be repeated, as the fixture's destructor
    // does after this test.
    LVR::ExprCleanup(&chain);
    EXPECT_EQ(chain, nullptr);

    // Each pass parks its record before the next pass asks for one, so the same record goes round
    // three times and the chain ends up one long, not three.
    for (int i = 0; i < 3; ++i)
        LVR::ExprValueDelete(LVR::ExprValueNewInt(i, &chain), &chain);
    LVRUTLExprValue* s = LVR::ExprValueNewString(ZURUnicodeString("x"), &chain);
    // The string record before this one took the only idle record, so this one is newly allocated.
    // Both are then parked, and cleanup has a chain of two to walk.
    LVRUTLExprValue* t = LVR::ExprValueNewString(ZURUnicodeString("y"), &chain);
    LVR::ExprValueDelete(s, &chain);
    LVR::ExprValueDelete(t, &chain);
    LVR::ExprCleanup(&chain);
    EXPECT_EQ(chain, nullptr);
}

TEST_F(ExprValuesTest, CreatorsSetTypeAndPayload) {
    LVRUTLExprValue* null = LVR::ExprValueNewNull(&chain);
    LVRUTLExprValue* boolean = LVR::ExprValueNewBool(true, &chain);
    LVRUTLExprValue* integer = LVR::ExprValueNewInt(-7, &chain);
    LVRUTLExprValue* real = LVR::ExprValueNewReal(0.25, &chain);
    const ZURUnicodeString source("abc");
    LVRUTLExprValue* text = LVR::ExprValueNewString(source, &chain);

    EXPECT_EQ(LVR::ExprValueType(null), LVRUTL_TYPE_NULL);
    EXPECT_EQ(LVR::ExprValueType(boolean), LVRUTL_TYPE_BOOL);
    // The payload is read directly because the getters convert: ExprValueInt would return 1 for
    // this bool as well, and so would not show which member was filled.
    EXPECT_TRUE(boolean->payload.boolean);
    EXPECT_EQ(LVR::ExprValueType(integer), LVRUTL_TYPE_INT);
    EXPECT_EQ(integer->payload.integer, -7);
    EXPECT_EQ(LVR::ExprValueType(real), LVRUTL_TYPE_REAL);
    EXPECT_EQ(real->payload.real, 0.25);
    EXPECT_EQ(LVR::ExprValueType(text), LVRUTL_TYPE_STRING);
    // An ASSERT, because the checks below dereference the pointer.
    ASSERT_NE(text->payload.string, nullptr);
    // The record owns a copy with its own address, so it does not depend on how long the source
    // lives.
    EXPECT_NE(text->payload.string, &source);
    EXPECT_EQ(*text->payload.string, "abc");

    for (LVRUTLExprValue* v : {null, boolean, integer, real, text})
        LVR::ExprValueDelete(v, &chain);
}

TEST_F(ExprValuesTest, SettersReplaceTheStringOnlyWhenTheTypeChanges) {
    LVRUTLExprValue* v = LVR::ExprValueNewString(ZURUnicodeString("first"), &chain);
    // Kept for comparing addresses only. Setting a string on a string record assigns into the
    // existing object; once the type changes, that object is gone and this pointer must not be
    // followed.
    ZURUnicodeString* kept = v->payload.string;
    LVR::ExprValueSetString(v, ZURUnicodeString("second"));
    EXPECT_EQ(v->payload.string, kept);
    EXPECT_EQ(*v->payload.string, "second");

    // The string goes with the type; the sanitizer reports one left behind.
    LVR::ExprValueSetInt(v, 5);
    EXPECT_EQ(LVR::ExprValueType(v), LVRUTL_TYPE_INT);
    EXPECT_EQ(LVR::ExprValueInt(v), 5);

    // The record becomes a string again before each of the remaining setters, so that bool, real
    // and null each have a string to release, as the int setter had.
    LVR::ExprValueSetString(v, ZURUnicodeString("third"));
    LVR::ExprValueSetBool(v, false);
    EXPECT_EQ(LVR::ExprValueType(v), LVRUTL_TYPE_BOOL);
    LVR::ExprValueSetString(v, ZURUnicodeString("fourth"));
    LVR::ExprValueSetReal(v, 1.5);
    EXPECT_EQ(LVR::ExprValueReal(v), 1.5);
    LVR::ExprValueSetString(v, ZURUnicodeString("fifth"));
    LVR::ExprValueSetNull(v);
    EXPECT_EQ(LVR::ExprValueType(v), LVRUTL_TYPE_NULL);
    LVR::ExprValueDelete(v, &chain);
}

// Nothing is written, and a source copied into a null record keeps its own text.
TEST_F(ExprValuesTest, SettersIgnoreANullRecord) {
    LVRUTLExprValue* source = LVR::ExprValueNewString(ZURUnicodeString("kept"), &chain);
    // The setters return nothing, so for most of these calls the test is simply that they come
    // back without touching memory.
    LVR::ExprValueSetNull(nullptr);
    LVR::ExprValueSetBool(nullptr, true);
    LVR::ExprValueSetInt(nullptr, 1);
    LVR::ExprValueSetReal(nullptr, 1.0);
    LVR::ExprValueSetString(nullptr, ZURUnicodeString("x"));
    LVR::ExprValueSetValue(nullptr, nullptr);
    LVR::ExprValueSetValue(nullptr, source);
    EXPECT_EQ(LVR::ExprValueType(source), LVRUTL_TYPE_STRING);
    EXPECT_EQ(LVR::ExprValueString(source), "kept");
    LVR::ExprValueDelete(source, &chain);
}

TEST_F(ExprValuesTest, SetValueCopiesEveryType) {
    // The sources stay in use until all copies are done, so a destination can never be a recycled
    // source. The destination itself is recycled from one pass to the next.
    LVRUTLExprValue* sources[] = {
        LVR::ExprValueNew(&chain),
        LVR::ExprValueNewNull(&chain),
        LVR::ExprValueNewBool(true, &chain),
        LVR::ExprValueNewInt(42, &chain),
        LVR::ExprValueNewReal(-0.5, &chain),
        LVR::ExprValueNewString(ZURUnicodeString("copy me"), &chain),
    };
    for (LVRUTLExprValue* src : sources) {
        SCOPED_TRACE(LVR::ExprValueType(src));
        // Start from a string each time, so that every change of type must release it.
        LVRUTLExprValue* v = LVR::ExprValueNewString(ZURUnicodeString("old"), &chain);
        LVR::ExprValueSetValue(v, src);
        EXPECT_EQ(LVR::ExprValueType(v), LVR::ExprValueType(src));
        // Comparing as text covers every payload at once, because the getter converts: a true bool
        // reads as "true". Unset and null both read as empty text, so only the type check above
        // tells those two apart.
        EXPECT_EQ(LVR::ExprValueString(v), LVR::ExprValueString(src));
        LVR::ExprValueDelete(v, &chain);
    }
    for (LVRUTLExprValue* src : sources)
        LVR::ExprValueDelete(src, &chain);
}

TEST_F(ExprValuesTest, SetValueGivesAStringItsOwnText) {
    LVRUTLExprValue* src = LVR::ExprValueNewString(ZURUnicodeString("shared?"), &chain);
    LVRUTLExprValue* v = LVR::ExprValueNewInt(1, &chain);
    LVR::ExprValueSetValue(v, src);
    EXPECT_NE(v->payload.string, src->payload.string);
    // The source goes first on purpose. If the two records shared one string object, the read
    // below would find released text and deleting v would release it a second time.
    LVR::ExprValueDelete(src, &chain);
    EXPECT_EQ(LVR::ExprValueString(v), "shared?");

    // Copying a record onto itself must keep the text, so the destination's string may not be
    // released before the source has been read.
    LVR::ExprValueSetValue(v, v);
    EXPECT_EQ(LVR::ExprValueString(v), "shared?");
    LVR::ExprValueDelete(v, &chain);
}

TEST_F(ExprValuesTest, SetValueIgnoresAnUnknownSourceType) {
    LVRUTLExprValue* v = LVR::ExprValueNewInt(3, &chain);
    // This record lives on the stack and must not go to ExprValueDelete, which would park it on
    // the chain for ExprCleanup to free.
    LVRUTLExprValue bogus;
    bogus.type = static_cast<LVRUTL_EXPR_TYPE>(6);
    LVR::ExprValueSetValue(v, &bogus);
    LVR::ExprValueSetValue(v, nullptr);
    // Type and value are both unchanged, so an unusable source is rejected before anything in the
    // destination is released or overwritten.
    EXPECT_EQ(LVR::ExprValueType(v), LVRUTL_TYPE_INT);
    EXPECT_EQ(LVR::ExprValueInt(v), 3);
    LVR::ExprValueDelete(v, &chain);
}

// One row of the conversion table: how a value reads through each getter.
struct Conversion {
    const char* what;
    // A factory instead of a finished record, so that each row's record is made from the fixture's
    // chain only when its turn comes.
    std::function<LVRUTLExprValue*(LVRUTLExprValue** chain)> make;  // null: a null record
    bool asBool;
    int asInt;
    double asReal;
    // Null means that the row makes no claim about the text, and the check is skipped.
    const char* asString;
};

LVRUTLExprValue* Text(const char* s, LVRUTLExprValue** chain) {
    // The temporary string ends with this statement, which is fine because the record keeps its
    // own copy.
    return LVR::ExprValueNewString(ZURUnicodeString(s), chain);
}

TEST_F(ExprValuesTest, GettersFollowTheConversionTable) {
    const Conversion cases[] = {
        {"null record", nullptr, false, 0, 0.0, ""},
        {"unset", [](auto c) { return LVR::ExprValueNew(c); }, false, 0, 0.0, ""},
        {"null", [](auto c) { return LVR::ExprValueNewNull(c); }, false, 0, 0.0, ""},
        {"true", [](auto c) { return LVR::ExprValueNewBool(true, c); }, true, 1, 1.0, "true"},
        {"false", [](auto c) { return LVR::ExprValueNewBool(false, c); }, false, 0, 0.0, "false"},
        {"int 0", [](auto c) { return LVR::ExprValueNewInt(0, c); }, false, 0, 0.0, "0"},
        {"int -7", [](auto c) { return LVR::ExprValueNewInt(-7, c); }, true, -7, -7.0, "-7"},
        {"int max", [](auto c) { return LVR::ExprValueNewInt(2147483647, c); }, true, 2147483647,
         2147483647.0, "2147483647"},
        {"real 2.9", [](auto c) { return LVR::ExprValueNewReal(2.9, c); }, true, 2, 2.9, "2.9"},
        {"real -2.9", [](auto c) { return LVR::ExprValueNewReal(-2.9, c); }, true, -2, -2.9,
         "-2.9"},
        {"real 0.1", [](auto c) { return LVR::ExprValueNewReal(0.1, c); }, true, 0, 0.1, "0.1"},
        {"real 2.0", [](auto c) { return LVR::ExprValueNewReal(2.0, c); }, true, 2, 2.0, "2"},
        {"real 0", [](auto c) { return LVR::ExprValueNewReal(0.0, c); }, false, 0, 0.0, "0"},
        {"real 3e10", [](auto c) { return LVR::ExprValueNewReal(3e10, c); }, true, -2147483647 - 1,
         3e10, "30000000000"},
        {"real -inf",
         [](auto c) { return LVR::ExprValueNewReal(-std::numeric_limits<double>::infinity(), c); },
         true, -2147483647 - 1, -std::numeric_limits<double>::infinity(), nullptr},
        {"real just below the top", [](auto c) { return LVR::ExprValueNewReal(2147483647.9, c); },
         true, 2147483647, 2147483647.9, nullptr},
        {"real the top", [](auto c) { return LVR::ExprValueNewReal(2147483648.0, c); }, true,
         -2147483647 - 1, 2147483648.0, "2147483648"},
        {"real just above the bottom",
         [](auto c) { return LVR::ExprValueNewReal(-2147483648.9, c); }, true, -2147483647 - 1,
         -2147483648.9, nullptr},
        {"text empty", [](auto c) { return Text("", c); }, false, 0, 0.0, ""},
        {"text FALSE", [](auto c) { return Text("FALSE", c); }, false, 0, 0.0, "FALSE"},
        {"text false", [](auto c) { return Text("false", c); }, false, 0, 0.0, "false"},
        {"text 0", [](auto c) { return Text("0", c); }, true, 0, 0.0, "0"},
        {"text no", [](auto c) { return Text("no", c); }, true, 0, 0.0, "no"},
        {"text blank", [](auto c) { return Text(" ", c); }, true, 0, 0.0, " "},
        {"text false with blank", [](auto c) { return Text("false ", c); }, true, 0, 0.0, "false "},
        {"text  42abc", [](auto c) { return Text(" 42abc", c); }, true, 42, 42.0, " 42abc"},
        {"text 1e3", [](auto c) { return Text("1e3", c); }, true, 1, 1000.0, "1e3"},
        {"text abc", [](auto c) { return Text("abc", c); }, true, 0, 0.0, "abc"},
        {"text -12.5", [](auto c) { return Text("-12.5", c); }, true, -12, -12.5, "-12.5"},
        {"text huge int", [](auto c) { return Text("99999999999", c); }, true, 2147483647,
         99999999999.0, "99999999999"},
    };
    for (const Conversion& row : cases) {
        SCOPED_TRACE(row.what);
        LVRUTLExprValue* v = row.make ? row.make(&chain) : nullptr;
        // Text is false only when it is empty or spells false, in lower or upper case here. "0",
        // "no", a single blank and "false " with a trailing blank are all true.
        EXPECT_EQ(LVR::ExprValueBool(v), row.asBool);
        // Reals are cut towards zero, so -2.9 gives -2 and 2147483647.9 still fits. From
        // 2147483648.0 upwards the result is the lowest int, even for positive values such as
        // 3e10. Text follows other rules: leading digits are read up to the first other character,
        // so "1e3" gives 1 here but 1000 as a real, and "99999999999" stops at the highest int.
        EXPECT_EQ(LVR::ExprValueInt(v), row.asInt);
        EXPECT_DOUBLE_EQ(LVR::ExprValueReal(v), row.asReal);
        if (row.asString != nullptr) {
            EXPECT_EQ(LVR::ExprValueString(v), row.asString);
        }
        // The first row has no record, so this also relies on deletion accepting null.
        LVR::ExprValueDelete(v, &chain);
    }

    // NaN is kept out of the table because it equals nothing, itself included, so the comparison
    // of reals there would fail. It counts as true and converts to the same int as a real that is
    // out of range.
    LVRUTLExprValue* notANumber = LVR::ExprValueNewReal(std::nan(""), &chain);
    EXPECT_TRUE(LVR::ExprValueBool(notANumber));
    // Written as a subtraction because 2147483648 does not fit in a 32-bit int, so its negation
    // would not be an int constant.
    EXPECT_EQ(LVR::ExprValueInt(notANumber), -2147483647 - 1);
    EXPECT_TRUE(std::isnan(LVR::ExprValueReal(notANumber)));
    LVR::ExprValueDelete(notANumber, &chain);
}

TEST_F(ExprValuesTest, TypeOfANullRecordIsNullNotUnset) {
    // Only the type separates a null pointer from a new record: the pointer reads as null, the
    // record as unset.
    EXPECT_EQ(LVR::ExprValueType(nullptr), LVRUTL_TYPE_NULL);
    EXPECT_TRUE(LVR::ExprValueIsNull(nullptr));
}

TEST_F(ExprValuesTest, IsNullOnlyForNothingUnsetAndNull) {
    // Each of these reads as false through ExprValueBool and yet holds a value, so being null
    // cannot be derived from being false.
    LVRUTLExprValue* values[] = {LVR::ExprValueNewBool(false, &chain),
                                 LVR::ExprValueNewInt(0, &chain),
                                 LVR::ExprValueNewReal(0.0, &chain), Text("", &chain)};
    for (LVRUTLExprValue* v : values) {
        SCOPED_TRACE(LVR::ExprValueType(v));
        EXPECT_FALSE(LVR::ExprValueIsNull(v));
        LVR::ExprValueDelete(v, &chain);
    }
    LVRUTLExprValue* null = LVR::ExprValueNewNull(&chain);
    EXPECT_TRUE(LVR::ExprValueIsNull(null));
    LVR::ExprValueDelete(null, &chain);
}

struct StrictNumber {
    const char* text;
    bool numeric;
    // What the output must hold afterwards, which is 0 when the text is not numeric.
    double number;
};

// The whole text must be one number, unlike ExprValueReal, which takes 42 from " 42abc". Blanks
// and tabs around the number are skipped but a line feed is not, hexadecimal is accepted, and
// empty or blank text counts as the number 0.
TEST_F(ExprValuesTest, EvalIsRealAcceptsOnlyAWholeNumber) {
    const StrictNumber cases[] = {
        {" 12 ", true, 12.0}, {"\t12\t", true, 12.0},   {"12abc", false, 0.0}, {"", true, 0.0},
        {"0x10", true, 16.0}, {"-1.5e2", true, -150.0}, {"1 2", false, 0.0},   {"abc", false, 0.0},
        {"12\n", false, 0.0}, {"  ", true, 0.0},        {"1,5", false, 0.0},
    };
    for (const StrictNumber& row : cases) {
        SCOPED_TRACE(row.text);
        LVRUTLExprValue* v = Text(row.text, &chain);
        // No row expects -99, so an output left unwritten shows up. For "12abc" it must become 0,
        // not the 12 read before the letters.
        double r = -99.0;
        EXPECT_EQ(LVR::ExprEvalIsReal(v, &r), row.numeric);
        EXPECT_EQ(r, row.number);
        LVR::ExprValueDelete(v, &chain);
    }
}

TEST_F(ExprValuesTest, EvalIsRealOfNonStrings) {
    double r = -99.0;
    EXPECT_FALSE(LVR::ExprEvalIsReal(nullptr, &r));
    EXPECT_EQ(r, 0.0);

    // Unset and null are not numbers, although empty text is. The output is still set to 0.
    LVRUTLExprValue* values[] = {LVR::ExprValueNew(&chain), LVR::ExprValueNewNull(&chain)};
    for (LVRUTLExprValue* v : values) {
        r = -99.0;
        EXPECT_FALSE(LVR::ExprEvalIsReal(v, &r));
        EXPECT_EQ(r, 0.0);
        LVR::ExprValueDelete(v, &chain);
    }

    LVRUTLExprValue* numeric[] = {LVR::ExprValueNewBool(true, &chain),
                                  LVR::ExprValueNewInt(-3, &chain),
                                  LVR::ExprValueNewReal(2.5, &chain)};
    const double expected[] = {1.0, -3.0, 2.5};
    // The output needs no reset here: it starts at 0 and each expected value differs from the one
    // before, so a missed write would be noticed.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(LVR::ExprEvalIsReal(numeric[i], &r));
        EXPECT_EQ(r, expected[i]);
        LVR::ExprValueDelete(numeric[i], &chain);
    }
}

// Number text is exchanged with files and other programs: a decimal-comma locale changes nothing.
class ExprValuesCommaLocale : public ExprValuesTest {
protected:
    // Skipping in SetUp keeps the body from running where no comma locale can be had, so the test
    // does not pass without having checked anything.
    void SetUp() override {
        if (comma_.unavailable() != nullptr)
            GTEST_SKIP() << comma_.unavailable();
    }

private:
    // As a member it is built before SetUp asks about it and lasts until the test body has
    // finished.
    lvrutltest::ScopedCommaLocale comma_;
};

TEST_F(ExprValuesCommaLocale, NumbersKeepTheDecimalPoint) {
    LVRUTLExprValue* real = LVR::ExprValueNewReal(0.5, &chain);
    EXPECT_EQ(LVR::ExprValueString(real), "0.5");

    // A parser that followed the locale would stop at the point: the getter would return 2, and
    // the strict check would refuse the text because of what is left over.
    LVRUTLExprValue* text = Text("2.75", &chain);
    EXPECT_EQ(LVR::ExprValueReal(text), 2.75);
    double r = 0.0;
    EXPECT_TRUE(LVR::ExprEvalIsReal(text, &r));
    EXPECT_EQ(r, 2.75);

    LVR::ExprValueDelete(real, &chain);
    LVR::ExprValueDelete(text, &chain);
}

}  // namespace
