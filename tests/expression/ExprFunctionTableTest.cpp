/*
 * Checks the lookup that turns the name of a built-in function into its operation code and its
 * least and greatest number of arguments. A table of expected rows is the reference: its names are
 * looked up as they stand, and altered spellings made from them are compared with a plain scan of
 * the same rows. The lookups go through Validate, which fills the outputs with odd values first
 * and returns them with the found flag. Names that match nothing, a null name included, must still
 * set the outputs to fixed values.
 */
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <vector>

namespace {

using LVR = LVRUTLExpression;

// The codes are plain numbers, not enumerators, so renumbering an operation makes the tests fail
// instead of changing the expectation along with it.
struct Row {
    const char* name;
    int code;
    int minArgs;
    int maxArgs;
};

// Every built-in name with its code and argument bounds (-1: no limit).
constexpr Row kExpected[] = {
    {"var", 90, 1, 1},
    {"not", 3, 1, 1},
    {"bitnot", 4, 1, 1},
    {"negate", 5, 1, 1},
    {"pow", 6, 2, 2},
    {"mul", 7, 1, -1},
    {"div", 8, 2, 2},
    {"mod", 9, 2, 2},
    {"add", 10, 1, -1},
    {"sub", 11, 2, 2},
    {"strcat", 12, 1, -1},
    {"shiftl", 13, 2, 2},
    {"shiftr", 14, 2, 2},
    {"lt", 15, 2, 2},
    {"gt", 16, 2, 2},
    {"le", 17, 2, 2},
    {"ge", 18, 2, 2},
    {"eq", 19, 2, 2},
    {"ne", 20, 2, 2},
    {"strlt", 21, 2, 2},
    {"strgt", 22, 2, 2},
    {"strle", 23, 2, 2},
    {"strge", 24, 2, 2},
    {"streq", 25, 2, 2},
    {"strne", 26, 2, 2},
    {"cmp", 27, 2, 2},
    {"strcmp", 28, 2, 2},
    {"strcmp_nc", 29, 2, 2},
    {"bitand", 30, 2, 2},
    {"bitor", 31, 2, 2},
    {"bitxor", 32, 2, 2},
    {"and", 33, 2, 2},
    {"or", 34, 2, 2},
    {"xor", 35, 2, 2},
    {"ifexpr", 36, 3, 3},
    {"iif", 36, 3, 3},
    {"sin", 37, 1, 1},
    {"cos", 38, 1, 1},
    {"tan", 39, 1, 1},
    {"asin", 40, 1, 1},
    {"acos", 41, 1, 1},
    {"atan", 42, 1, 1},
    {"atan2", 43, 2, 2},
    {"sind", 44, 1, 1},
    {"cosd", 45, 1, 1},
    {"tand", 46, 1, 1},
    {"asind", 47, 1, 1},
    {"acosd", 48, 1, 1},
    {"atand", 49, 1, 1},
    {"atan2d", 50, 2, 2},
    {"rtod", 51, 1, 1},
    {"dtor", 52, 1, 1},
    {"exp", 53, 1, 1},
    {"exp2", 54, 1, 1},
    {"exp10", 55, 1, 1},
    {"log", 56, 1, 1},
    {"log2", 57, 1, 1},
    {"log10", 58, 1, 1},
    {"int", 59, 1, 1},
    {"frac", 60, 1, 1},
    {"floor", 61, 1, 1},
    {"ceil", 62, 1, 1},
    {"nint", 63, 1, 1},
    {"integer", 108, 1, 1},
    {"real", 64, 1, 1},
    {"string", 65, 1, 1},
    {"sprintf", 66, 2, 2},
    {"pi", 68, 0, 0},
    {"e", 69, 0, 0},
    {"sqrt", 70, 1, 1},
    {"frandom", 71, 0, 0},
    {"srandom", 72, 1, 1},
    {"cut", 78, 3, 3},
    {"cutlo", 79, 2, 2},
    {"cuthi", 80, 2, 2},
    {"scale", 81, 3, 3},
    {"format", 67, 2, 3},
    {"min", 91, 1, -1},
    {"max", 92, 1, -1},
    {"abs", 93, 1, 1},
    {"char", 94, 1, 1},
    {"ichar", 95, 1, 1},
    {"trim", 96, 1, 1},
    {"triml", 97, 1, 1},
    {"trimr", 98, 1, 1},
    {"sign", 99, 2, 2},
    {"scan", 100, 2, 2},
    {"parse", 101, 3, 3},
    {"rtog", 102, 1, 1},
    {"dtog", 105, 1, 1},
    {"gtor", 103, 1, 1},
    {"gtod", 104, 1, 1},
    {"degtodms", 106, 1, 1},
    {"dmstodeg", 107, 1, 1},
    {"julian_to_date", 76, 1, 1},
    {"date_to_julian", 77, 1, 1},
    {"cputime", 73, 0, 0},
    {"elapsedtime", 74, 0, 0},
    {"time", 75, 0, 0},
    {"system", 84, 1, 1},
    {"strlen", 83, 1, 1},
    {"index", 85, 2, 2},
    {"rindex", 86, 2, 2},
    {"substr", 87, 3, 3},
};

// Counts names, not codes: "ifexpr" and "iif" are two rows that share code 36. A row added or
// removed has to change this number too.
static_assert(std::size(kExpected) == 104, "the test lists every built-in name");

// Validate fills this by position, so the order of the members must match its return statement.
struct Lookup {
    bool found;
    int code;
    int minArgs;
    int maxArgs;
};

// Starts from outputs that are none of the documented results, so that an output left unwritten
// shows.
Lookup Validate(const char* name) {
    LVRUTL_EXPR_OP op = static_cast<LVRUTL_EXPR_OP>(-5);
    int minArgs = -5;
    int maxArgs = -5;
    const bool found = LVR::ExprInternalFunctionNameValidate(name, &op, &minArgs, &maxArgs);
    // The operation converts to int here, which lets the tests compare it with the numbers in the
    // rows.
    return {found, op, minArgs, maxArgs};
}

// Both bounds are compared with the row, including the -1 that marks a function such as "mul" as
// having no upper limit.
TEST(ExprFunctionTable, EveryNameGivesItsCodeAndBounds) {
    for (const Row& row : kExpected) {
        SCOPED_TRACE(row.name);
        const Lookup lookup = Validate(row.name);
        EXPECT_TRUE(lookup.found);
        EXPECT_EQ(lookup.code, row.code);
        EXPECT_EQ(lookup.minArgs, row.minArgs);
        EXPECT_EQ(lookup.maxArgs, row.maxArgs);
    }
}

TEST(ExprFunctionTable, NamesMatchInAnyLetterCase) {
    // These rows repeat codes and bounds of the table above; only the spelling differs, with whole
    // words in capitals, mixed letters and names that contain an underscore.
    const Row cases[] = {
        {"SqRt", 70, 1, 1},      {"IFEXPR", 36, 3, 3},         {"Iif", 36, 3, 3},
        {"STRCMP_NC", 29, 2, 2}, {"Julian_To_Date", 76, 1, 1},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        const Lookup lookup = Validate(row.name);
        EXPECT_TRUE(lookup.found);
        EXPECT_EQ(lookup.code, row.code);
        EXPECT_EQ(lookup.minArgs, row.minArgs);
        EXPECT_EQ(lookup.maxArgs, row.maxArgs);
    }
}

// A miss must overwrite the outputs, not leave them alone. Since -1 is also the upper bound of
// names without a limit, that output alone does not tell a miss from a hit; the returned flag
// does.
TEST(ExprFunctionTable, UnknownNamesLeaveCodeZeroAndNoBounds) {
    // Whole names only: no prefix, no trailing blank, no operator symbol.
    const char* const names[] = {"sqrt ",    " sqrt",    "sqr",           "sqrtx",
                                 "",         "+",        "EXTERNAL_CALL", "number_literal",
                                 "identity", "strcmpnc", "\xC3\xA9"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const Lookup lookup = Validate(name);
        EXPECT_FALSE(lookup.found);
        EXPECT_EQ(lookup.code, 0);
        EXPECT_EQ(lookup.minArgs, -1);
        EXPECT_EQ(lookup.maxArgs, -1);
    }
}

// Folds only A to Z, by adding 32 ('A' is 65, 'a' is 97), so the locale plays no part and bytes
// from 0x80 compare as they are. The sizes are compared first because this form of std::equal
// reads as many characters from b as a has.
bool SameNameAnyCase(const std::string& a, const std::string& b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Names one step away from every built-in name: each letter in upper case, each character
// replaced by its neighbours, by characters that sort between the letter cases and by a byte from
// 0x80, the name cut short and run on.
std::vector<std::string> NamesNearTheTable() {
    std::vector<std::string> names;
    for (const Row& row : kExpected) {
        const std::string name = row.name;
        // Relies on the rows having no empty name, for which size() - 1 would wrap round. The
        // one-letter name "e" gives the empty string here.
        names.push_back(name.substr(0, name.size() - 1));
        names.push_back(name + "_");
        // Some results are built-in names themselves: "log" becomes "log2" and "atan" becomes
        // "atan2", just as cutting "log2" short gives "log". The list therefore mixes hits and
        // misses, and the test has to work out which is which.
        names.push_back(name + "2");
        names.push_back("_" + name);
        for (std::size_t i = 0; i < name.size(); ++i) {
            // '@' and '[' stand just outside A to Z, '`' and '{' just outside a to z, and each
            // pair is 32 apart. Case folding that reaches one character too far would take '[' for
            // '{'. Where the name already has '_', that replacement leaves it unchanged and it
            // must still be found.
            for (const char c : {static_cast<char>(name[i] - 1), static_cast<char>(name[i] + 1),
                                 '_', '`', '@', '[', '{', '\xE9'}) {
                std::string near = name;
                near[i] = c;
                names.push_back(near);
            }
            std::string upper = name;
            // The cast comes first because toupper is undefined for negative values other than
            // EOF, and char may be signed. Digits and underscores come back unchanged, which just
            // repeats the name.
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
            names.push_back(upper);
        }
    }
    return names;
}

// The lookup searches the names in an order of its own; it must find exactly what a comparison
// with every row finds.
TEST(ExprFunctionTable, LookupFindsWhatEveryRowComparedWouldFind) {
    for (const std::string& name : NamesNearTheTable()) {
        SCOPED_TRACE(name);
        const Row* expected = nullptr;
        // Scans to the end without stopping, which is harmless because no two rows have the same
        // name. The pointer stays valid after the loop, as row refers to an element of the
        // constant table, not to a copy.
        for (const Row& row : kExpected) {
            if (SameNameAnyCase(row.name, name))
                expected = &row;
        }
        const Lookup lookup = Validate(name.c_str());
        // A name that no row matches must give the same outputs as the unknown names above: code 0
        // and -1 for both bounds.
        EXPECT_EQ(lookup.found, expected != nullptr);
        EXPECT_EQ(lookup.code, expected != nullptr ? expected->code : 0);
        EXPECT_EQ(lookup.minArgs, expected != nullptr ? expected->minArgs : -1);
        EXPECT_EQ(lookup.maxArgs, expected != nullptr ? expected->maxArgs : -1);
    }
}

// A null name is an ordinary miss: the lookup returns false and sets the outputs as it does for an
// unknown name. No trace is added here, unlike in the loops above, as there is just one case.
TEST(ExprFunctionTable, NullNameMatchesNothing) {
    const Lookup lookup = Validate(nullptr);
    EXPECT_FALSE(lookup.found);
    EXPECT_EQ(lookup.code, 0);
    EXPECT_EQ(lookup.minArgs, -1);
    EXPECT_EQ(lookup.maxArgs, -1);
}

}  // namespace
