#include "LVRUTLCommon/expression/internal/ExprFunctionTable.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/internal/ExprScanText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace lvrutl::internal {
namespace {

// Codes without a row: the two calls, the identity, the unassigned 82 and the three literals.
constexpr bool HasNoRow(int code) {
    return code <= LVRUTL_OP_IDENTITY || code == 82 || code == LVRUTL_OP_NUMBER_LITERAL ||
           code == LVRUTL_OP_STRING_LITERAL || code == LVRUTL_OP_INTEGER_LITERAL;
}

constexpr std::size_t RowsCarrying(int code) {
    std::size_t count = 0;
    for (const ExprFunctionRow& row : kExprFunctionRows) {
        if (row.op == code)
            ++count;
    }
    return count;
}

// Every code from 0 to the last literal has a row exactly when it should: one row each, two for
// the conditional, none for the codes above.
constexpr bool RowsMatchCodes() {
    for (int code = 0; code <= LVRUTL_OP_INTEGER_LITERAL; ++code) {
        const std::size_t expected = HasNoRow(code) ? 0 : (code == LVRUTL_OP_IFEXPR ? 2 : 1);
        if (RowsCarrying(code) != expected)
            return false;
    }
    return true;
}

static_assert(std::size(kExprFunctionRows) == 104, "one row per built-in name");
static_assert(LVRUTL_OP_INTEGER_LITERAL == 109, "the literal codes close the enumeration");
static_assert(RowsMatchCodes(), "every internal code has its row, and no other code has one");

// Names in the order of the lookup: ASCII letters folded to lower case, then byte by byte as
// unsigned values. -1, 0 or +1.
constexpr int CompareNames(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const auto ca = static_cast<unsigned char>(ExprFoldCase(*a));
        const auto cb = static_cast<unsigned char>(ExprFoldCase(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == '\0')
            return 0;
    }
}

constexpr std::size_t kRowCount = std::size(kExprFunctionRows);
using RowOrder = std::array<std::uint8_t, kRowCount>;

// The positions of the rows sorted by name, so that a name is found by a binary search instead of
// a comparison with every row; computed by the compiler.
constexpr RowOrder SortRowsByName() {
    RowOrder order{};
    for (std::size_t i = 0; i < kRowCount; ++i)
        order[i] = static_cast<std::uint8_t>(i);
    for (std::size_t i = 1; i < kRowCount; ++i) {
        const std::uint8_t row = order[i];
        std::size_t j = i;
        for (; j > 0 &&
               CompareNames(kExprFunctionRows[order[j - 1]].name, kExprFunctionRows[row].name) > 0;
             --j)
            order[j] = order[j - 1];
        order[j] = row;
    }
    return order;
}

constexpr RowOrder kExprFunctionRowsByName = SortRowsByName();

// A name matches its row only, whatever its case: the names are lower case, each distinct from
// the next in sorted order.
constexpr bool NamesAreDistinctAndLowerCase() {
    for (const ExprFunctionRow& row : kExprFunctionRows) {
        for (const char* c = row.name; *c != '\0'; ++c) {
            if (ExprFoldCase(*c) != *c)
                return false;
        }
    }
    for (std::size_t i = 1; i < kRowCount; ++i) {
        if (CompareNames(kExprFunctionRows[kExprFunctionRowsByName[i - 1]].name,
                         kExprFunctionRows[kExprFunctionRowsByName[i]].name) >= 0)
            return false;
    }
    return true;
}

static_assert(NamesAreDistinctAndLowerCase(), "built-in names are distinct and in lower case");

}  // namespace

const ExprFunctionRow* ExprFindFunctionByName(const char* name) {
    if (name == nullptr)
        return nullptr;
    const auto* first =
        std::lower_bound(kExprFunctionRowsByName.begin(), kExprFunctionRowsByName.end(), name,
                         [](std::uint8_t row, const char* key) {
                             return CompareNames(kExprFunctionRows[row].name, key) < 0;
                         });
    if (first == kExprFunctionRowsByName.end() ||
        CompareNames(kExprFunctionRows[*first].name, name) != 0)
        return nullptr;
    return &kExprFunctionRows[*first];
}

const char* ExprFunctionNameOf(LVRUTL_EXPR_OP op) {
    for (const ExprFunctionRow& row : kExprFunctionRows) {
        if (row.op == op)
            return row.name;
    }
    return nullptr;
}

}  // namespace lvrutl::internal

bool LVRUTLExpression::ExprInternalFunctionNameValidate(const char* name, LVRUTL_EXPR_OP* op,
                                                        int* minArgs, int* maxArgs) {
    const lvrutl::internal::ExprFunctionRow* row = lvrutl::internal::ExprFindFunctionByName(name);
    if (op != nullptr)
        *op = row != nullptr ? row->op : LVRUTL_OP_EXTERNAL_CALL;
    if (minArgs != nullptr)
        *minArgs = row != nullptr ? row->minArgs : -1;
    if (maxArgs != nullptr)
        *maxArgs = row != nullptr ? row->maxArgs : -1;
    return row != nullptr;
}
