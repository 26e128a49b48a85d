// The internal-function table: the one constant list of built-in function names with their node
// codes and argument bounds, shared by the parser (name lookup), ExprInternalFunctionNameValidate
// and the dump (name of a code). Read-only, safe from any thread. Not installed.
#pragma once

#include "LVRUTLCommon/expression/LVRUTL_EXPR.h"

namespace lvrutl::internal {

struct ExprFunctionRow {
    const char* name;
    LVRUTL_EXPR_OP op;
    int minArgs;  // -1: no lower bound
    int maxArgs;  // -1: no upper bound
};

inline constexpr int kExprNoArgLimit = -1;

// One row per name. The row order decides only which name a code is printed under (ifexpr before
// iif); a few codes therefore do not follow it (integer, format, dtog). The evaluator's code table
// takes the same bounds, which a static_assert beside it keeps in step.
inline constexpr ExprFunctionRow kExprFunctionRows[] = {
    {"var", LVRUTL_OP_VAR, 1, 1},
    {"not", LVRUTL_OP_NOT, 1, 1},
    {"bitnot", LVRUTL_OP_BITNOT, 1, 1},
    {"negate", LVRUTL_OP_NEGATE, 1, 1},
    {"pow", LVRUTL_OP_POW, 2, 2},
    {"mul", LVRUTL_OP_MUL, 1, kExprNoArgLimit},
    {"div", LVRUTL_OP_DIV, 2, 2},
    {"mod", LVRUTL_OP_MOD, 2, 2},
    {"add", LVRUTL_OP_ADD, 1, kExprNoArgLimit},
    {"sub", LVRUTL_OP_SUB, 2, 2},
    {"strcat", LVRUTL_OP_STRCAT, 1, kExprNoArgLimit},
    {"shiftl", LVRUTL_OP_SHIFTL, 2, 2},
    {"shiftr", LVRUTL_OP_SHIFTR, 2, 2},
    {"lt", LVRUTL_OP_LT, 2, 2},
    {"gt", LVRUTL_OP_GT, 2, 2},
    {"le", LVRUTL_OP_LE, 2, 2},
    {"ge", LVRUTL_OP_GE, 2, 2},
    {"eq", LVRUTL_OP_EQ, 2, 2},
    {"ne", LVRUTL_OP_NE, 2, 2},
    {"strlt", LVRUTL_OP_STRLT, 2, 2},
    {"strgt", LVRUTL_OP_STRGT, 2, 2},
    {"strle", LVRUTL_OP_STRLE, 2, 2},
    {"strge", LVRUTL_OP_STRGE, 2, 2},
    {"streq", LVRUTL_OP_STREQ, 2, 2},
    {"strne", LVRUTL_OP_STRNE, 2, 2},
    {"cmp", LVRUTL_OP_CMP, 2, 2},
    {"strcmp", LVRUTL_OP_STRCMP, 2, 2},
    {"strcmp_nc", LVRUTL_OP_STRCMP_NC, 2, 2},
    {"bitand", LVRUTL_OP_BITAND, 2, 2},
    {"bitor", LVRUTL_OP_BITOR, 2, 2},
    {"bitxor", LVRUTL_OP_BITXOR, 2, 2},
    {"and", LVRUTL_OP_AND, 2, 2},
    {"or", LVRUTL_OP_OR, 2, 2},
    {"xor", LVRUTL_OP_XOR, 2, 2},
    {"ifexpr", LVRUTL_OP_IFEXPR, 3, 3},
    {"iif", LVRUTL_OP_IFEXPR, 3, 3},
    {"sin", LVRUTL_OP_SIN, 1, 1},
    {"cos", LVRUTL_OP_COS, 1, 1},
    {"tan", LVRUTL_OP_TAN, 1, 1},
    {"asin", LVRUTL_OP_ASIN, 1, 1},
    {"acos", LVRUTL_OP_ACOS, 1, 1},
    {"atan", LVRUTL_OP_ATAN, 1, 1},
    {"atan2", LVRUTL_OP_ATAN2, 2, 2},
    {"sind", LVRUTL_OP_SIND, 1, 1},
    {"cosd", LVRUTL_OP_COSD, 1, 1},
    {"tand", LVRUTL_OP_TAND, 1, 1},
    {"asind", LVRUTL_OP_ASIND, 1, 1},
    {"acosd", LVRUTL_OP_ACOSD, 1, 1},
    {"atand", LVRUTL_OP_ATAND, 1, 1},
    {"atan2d", LVRUTL_OP_ATAN2D, 2, 2},
    {"rtod", LVRUTL_OP_RTOD, 1, 1},
    {"dtor", LVRUTL_OP_DTOR, 1, 1},
    {"exp", LVRUTL_OP_EXP, 1, 1},
    {"exp2", LVRUTL_OP_EXP2, 1, 1},
    {"exp10", LVRUTL_OP_EXP10, 1, 1},
    {"log", LVRUTL_OP_LOG, 1, 1},
    {"log2", LVRUTL_OP_LOG2, 1, 1},
    {"log10", LVRUTL_OP_LOG10, 1, 1},
    {"int", LVRUTL_OP_INT, 1, 1},
    {"frac", LVRUTL_OP_FRAC, 1, 1},
    {"floor", LVRUTL_OP_FLOOR, 1, 1},
    {"ceil", LVRUTL_OP_CEIL, 1, 1},
    {"nint", LVRUTL_OP_NINT, 1, 1},
    {"integer", LVRUTL_OP_INTEGER, 1, 1},
    {"real", LVRUTL_OP_REAL, 1, 1},
    {"string", LVRUTL_OP_STRING, 1, 1},
    {"sprintf", LVRUTL_OP_SPRINTF, 2, 2},
    {"pi", LVRUTL_OP_PI, 0, 0},
    {"e", LVRUTL_OP_E, 0, 0},
    {"sqrt", LVRUTL_OP_SQRT, 1, 1},
    {"frandom", LVRUTL_OP_FRANDOM, 0, 0},
    {"srandom", LVRUTL_OP_SRANDOM, 1, 1},
    {"cut", LVRUTL_OP_CUT, 3, 3},
    {"cutlo", LVRUTL_OP_CUTLO, 2, 2},
    {"cuthi", LVRUTL_OP_CUTHI, 2, 2},
    {"scale", LVRUTL_OP_SCALE, 3, 3},
    {"format", LVRUTL_OP_FORMAT, 2, 3},
    {"min", LVRUTL_OP_MIN, 1, kExprNoArgLimit},
    {"max", LVRUTL_OP_MAX, 1, kExprNoArgLimit},
    {"abs", LVRUTL_OP_ABS, 1, 1},
    {"char", LVRUTL_OP_CHAR, 1, 1},
    {"ichar", LVRUTL_OP_ICHAR, 1, 1},
    {"trim", LVRUTL_OP_TRIM, 1, 1},
    {"triml", LVRUTL_OP_TRIML, 1, 1},
    {"trimr", LVRUTL_OP_TRIMR, 1, 1},
    {"sign", LVRUTL_OP_SIGN, 2, 2},
    {"scan", LVRUTL_OP_SCAN, 2, 2},
    {"parse", LVRUTL_OP_PARSE, 3, 3},
    {"rtog", LVRUTL_OP_RTOG, 1, 1},
    {"dtog", LVRUTL_OP_DTOG, 1, 1},
    {"gtor", LVRUTL_OP_GTOR, 1, 1},
    {"gtod", LVRUTL_OP_GTOD, 1, 1},
    {"degtodms", LVRUTL_OP_DEGTODMS, 1, 1},
    {"dmstodeg", LVRUTL_OP_DMSTODEG, 1, 1},
    {"julian_to_date", LVRUTL_OP_JULIAN_TO_DATE, 1, 1},
    {"date_to_julian", LVRUTL_OP_DATE_TO_JULIAN, 1, 1},
    {"cputime", LVRUTL_OP_CPUTIME, 0, 0},
    {"elapsedtime", LVRUTL_OP_ELAPSEDTIME, 0, 0},
    {"time", LVRUTL_OP_TIME, 0, 0},
    {"system", LVRUTL_OP_SYSTEM, 1, 1},
    {"strlen", LVRUTL_OP_STRLEN, 1, 1},
    {"index", LVRUTL_OP_INDEX, 2, 2},
    {"rindex", LVRUTL_OP_RINDEX, 2, 2},
    {"substr", LVRUTL_OP_SUBSTR, 3, 3},
};

// The first row whose name equals name without regard to ASCII case; null when none does or
// name is null.
const ExprFunctionRow* ExprFindFunctionByName(const char* name);

// The name of the first row that carries op (ifexpr, not iif, for the conditional); null for a
// code that has no row.
const char* ExprFunctionNameOf(LVRUTL_EXPR_OP op);

}  // namespace lvrutl::internal
