// LVRUTLExprValue: the dynamically typed value that expressions produce, and LVRUTL_EXPR_TYPE,
// its type. Records are created from and handed back to a caller-held cleanup chain through
// LVRUTLExpression (ExprValueNew..., ExprValueDelete, ExprCleanup), never with new or delete. A
// record and its chain have no lock: one thread at a time per chain.
#pragma once

#include <cstdint>

class ZURUnicodeString;

enum LVRUTL_EXPR_TYPE : std::int32_t {
    LVRUTL_TYPE_UNSET = 0,  // holds nothing yet; also "type left open" in type-only evaluation
    LVRUTL_TYPE_NULL = 1,
    LVRUTL_TYPE_BOOL = 2,
    LVRUTL_TYPE_INT = 3,
    LVRUTL_TYPE_REAL = 4,
    LVRUTL_TYPE_STRING = 5,
};

// A plain record. A STRING record owns exactly one heap string; whatever gives it another type
// destroys that string first. While the record lies idle on a cleanup chain its type is UNSET
// and its payload links to the next idle record.
struct LVRUTLExprValue {
    union Payload {
        std::uint64_t word;        // the whole 64 bits, for zeroing
        bool boolean;              // BOOL
        int integer;               // INT
        double real;               // REAL
        ZURUnicodeString* string;  // STRING: owned by the record
        LVRUTLExprValue* next;     // idle on a chain: the next idle record
    };

    LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
    Payload payload = {};
};
