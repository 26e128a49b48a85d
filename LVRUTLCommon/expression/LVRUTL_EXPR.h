// LVRUTL_EXPR: one node of an expression tree, and LVRUTL_EXPR_OP, the code that says what the
// node does. A node owns its children and, by code, its payload (a literal's string, a call's
// name); whole trees are released with LVRUTLExpression::ExprDestroy, never with delete. A tree
// may be read from several threads at once; building or destroying it is one thread's work.
#pragma once

#include <cstdint>
#include <vector>

#include "LVRUTLCommon/LVRUTLExport.h"

class ZURUnicodeString;

// Node codes. Codes 3-108 other than 82, 88 and 89 are the internal functions and operators; the
// operator form a + b and the call form add(a, b) build the same node. Code 82 is unassigned and
// codes above 109 are not used.
enum LVRUTL_EXPR_OP : std::int32_t {
    LVRUTL_OP_EXTERNAL_CALL = 0,  // a function of the host's hooks record; name in value.name
    LVRUTL_OP_PRODUCT_CALL = 1,   // a registered product function; name in value.name
    LVRUTL_OP_IDENTITY = 2,       // one child, passed through unchanged; has no text name
    LVRUTL_OP_NOT = 3,
    LVRUTL_OP_BITNOT = 4,
    LVRUTL_OP_NEGATE = 5,
    LVRUTL_OP_POW = 6,
    LVRUTL_OP_MUL = 7,
    LVRUTL_OP_DIV = 8,
    LVRUTL_OP_MOD = 9,
    LVRUTL_OP_ADD = 10,
    LVRUTL_OP_SUB = 11,
    LVRUTL_OP_STRCAT = 12,
    LVRUTL_OP_SHIFTL = 13,
    LVRUTL_OP_SHIFTR = 14,
    LVRUTL_OP_LT = 15,
    LVRUTL_OP_GT = 16,
    LVRUTL_OP_LE = 17,
    LVRUTL_OP_GE = 18,
    LVRUTL_OP_EQ = 19,
    LVRUTL_OP_NE = 20,
    LVRUTL_OP_STRLT = 21,
    LVRUTL_OP_STRGT = 22,
    LVRUTL_OP_STRLE = 23,
    LVRUTL_OP_STRGE = 24,
    LVRUTL_OP_STREQ = 25,
    LVRUTL_OP_STRNE = 26,
    LVRUTL_OP_CMP = 27,
    LVRUTL_OP_STRCMP = 28,
    LVRUTL_OP_STRCMP_NC = 29,
    LVRUTL_OP_BITAND = 30,
    LVRUTL_OP_BITOR = 31,
    LVRUTL_OP_BITXOR = 32,
    LVRUTL_OP_AND = 33,
    LVRUTL_OP_OR = 34,
    LVRUTL_OP_XOR = 35,
    LVRUTL_OP_IFEXPR = 36,
    LVRUTL_OP_IIF = LVRUTL_OP_IFEXPR,  // the conditional's second name
    LVRUTL_OP_SIN = 37,
    LVRUTL_OP_COS = 38,
    LVRUTL_OP_TAN = 39,
    LVRUTL_OP_ASIN = 40,
    LVRUTL_OP_ACOS = 41,
    LVRUTL_OP_ATAN = 42,
    LVRUTL_OP_ATAN2 = 43,
    LVRUTL_OP_SIND = 44,
    LVRUTL_OP_COSD = 45,
    LVRUTL_OP_TAND = 46,
    LVRUTL_OP_ASIND = 47,
    LVRUTL_OP_ACOSD = 48,
    LVRUTL_OP_ATAND = 49,
    LVRUTL_OP_ATAN2D = 50,
    LVRUTL_OP_RTOD = 51,
    LVRUTL_OP_DTOR = 52,
    LVRUTL_OP_EXP = 53,
    LVRUTL_OP_EXP2 = 54,
    LVRUTL_OP_EXP10 = 55,
    LVRUTL_OP_LOG = 56,
    LVRUTL_OP_LOG2 = 57,
    LVRUTL_OP_LOG10 = 58,
    LVRUTL_OP_INT = 59,
    LVRUTL_OP_FRAC = 60,
    LVRUTL_OP_FLOOR = 61,
    LVRUTL_OP_CEIL = 62,
    LVRUTL_OP_NINT = 63,
    LVRUTL_OP_REAL = 64,
    LVRUTL_OP_STRING = 65,
    LVRUTL_OP_SPRINTF = 66,
    LVRUTL_OP_FORMAT = 67,
    LVRUTL_OP_PI = 68,
    LVRUTL_OP_E = 69,
    LVRUTL_OP_SQRT = 70,
    LVRUTL_OP_FRANDOM = 71,
    LVRUTL_OP_SRANDOM = 72,
    LVRUTL_OP_CPUTIME = 73,
    LVRUTL_OP_ELAPSEDTIME = 74,
    LVRUTL_OP_TIME = 75,
    LVRUTL_OP_JULIAN_TO_DATE = 76,
    LVRUTL_OP_DATE_TO_JULIAN = 77,
    LVRUTL_OP_CUT = 78,
    LVRUTL_OP_CUTLO = 79,
    LVRUTL_OP_CUTHI = 80,
    LVRUTL_OP_SCALE = 81,
    // 82 is unassigned.
    LVRUTL_OP_STRLEN = 83,
    LVRUTL_OP_SYSTEM = 84,
    LVRUTL_OP_INDEX = 85,
    LVRUTL_OP_RINDEX = 86,
    LVRUTL_OP_SUBSTR = 87,
    LVRUTL_OP_NUMBER_LITERAL = 88,  // value.real
    LVRUTL_OP_STRING_LITERAL = 89,  // value.string, owned by the node
    LVRUTL_OP_VAR = 90,             // one child that yields the variable's name
    LVRUTL_OP_MIN = 91,
    LVRUTL_OP_MAX = 92,
    LVRUTL_OP_ABS = 93,
    LVRUTL_OP_CHAR = 94,
    LVRUTL_OP_ICHAR = 95,
    LVRUTL_OP_TRIM = 96,
    LVRUTL_OP_TRIML = 97,
    LVRUTL_OP_TRIMR = 98,
    LVRUTL_OP_SIGN = 99,
    LVRUTL_OP_SCAN = 100,
    LVRUTL_OP_PARSE = 101,
    LVRUTL_OP_RTOG = 102,
    LVRUTL_OP_GTOR = 103,
    LVRUTL_OP_GTOD = 104,
    LVRUTL_OP_DTOG = 105,
    LVRUTL_OP_DEGTODMS = 106,
    LVRUTL_OP_DMSTODEG = 107,
    LVRUTL_OP_INTEGER = 108,
    LVRUTL_OP_INTEGER_LITERAL = 109,  // value.integer
};

// One record shape for every kind of node; op decides how value is read. The builders of
// LVRUTLExpression create nodes; the special members below exist for hosts that keep a node by
// value.
struct LVRUTL_API LVRUTL_EXPR {
    // The payload of leaf and call nodes; zero for every other code.
    union Value {
        std::uint64_t word;        // the whole 64 bits, for zeroing and copying
        double real;               // NUMBER_LITERAL
        int integer;               // INTEGER_LITERAL
        ZURUnicodeString* string;  // STRING_LITERAL: heap string owned by the node
        char* name;                // EXTERNAL_CALL, PRODUCT_CALL: malloc'ed, freed by ExprDestroy
    };

    LVRUTL_EXPR_OP op;
    std::vector<LVRUTL_EXPR*> args;  // children in source order; entries may be null
    void* data;                      // the host's word; the library never interprets it
    Value value;

    // Code 0, no children, null data, zero value.
    LVRUTL_EXPR();
    // Copies op and value but starts with no children and null data. A string literal's copy
    // owns a string of its own, so that each of the two releases one string; a call node's copy
    // shares the name pointer, which ExprDestroy frees, so at most one of them goes there.
    LVRUTL_EXPR(const LVRUTL_EXPR& other);
    // Copies op, the child pointers (not the children), data and value; a string literal's
    // copy again owns its own string. The two nodes then share children: release only one of
    // them with ExprDestroy.
    LVRUTL_EXPR& operator=(const LVRUTL_EXPR& other);
    // Releases a string literal's string and the child array, not the children.
    ~LVRUTL_EXPR();
};
