// Fuzz target: the parser and the dump. Each input is one expression line, parsed once building
// the tree and once building nothing (both must agree on the result, the cursor and the
// reports), dumped, and the dump parsed again. Every variable name is accepted, every ^ is
// reported, and no host function exists.

#include "FuzzInput.h"
#include "FuzzReports.h"
#include "FuzzTree.h"

#include "LVRUTLCommon/diagnostics/LVRUTLReportCapture.h"
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

using LVR = LVRUTLExpression;
using lvrfuzz::Require;

struct Parse {
    bool ok;
    const char* rest;
    std::size_t reports;
    std::string dump;   // of the tree, partial ones included
    bool backslashes;   // a string of the tree holds a backslash, which the dump writes bare
    bool inexactReals;  // a real of the tree reads back otherwise: whole, or not finite
};

LVRUTL_EXPR_HOOKS& Hooks() {
    static LVRUTL_EXPR_HOOKS hooks = [] {
        LVRUTL_EXPR_HOOKS h;
        h.VariableNameValidate = [](void*, const char*) { return true; };
        h.WarnBitXorCaret = true;
        return h;
    }();
    return hooks;
}

// The whole string counts, NUL bytes included: a literal may hold "\0" before a backslash.
bool HoldsBackslash(const LVRUTL_EXPR* node) {
    if (node->op != LVRUTL_OP_STRING_LITERAL || node->value.string == nullptr)
        return false;
    const ZURUnicodeString& text = *node->value.string;
    return std::memchr(text.ConvertToChar(), '\\',
                       static_cast<std::size_t>(text.GetLengthInByte())) != nullptr;
}

// A whole real in the int range dumps as digits that read back as an int; an infinity (from a
// literal too large for a double) dumps as a name.
bool HoldsInexactReal(const LVRUTL_EXPR* node) {
    if (node->op != LVRUTL_OP_NUMBER_LITERAL)
        return false;
    const double r = node->value.real;
    return !std::isfinite(r) || (r == std::trunc(r) && r >= -2147483648.0 && r <= 2147483647.0);
}

Parse Validate(const lvrfuzz::ExactText& text, bool build) {
    const LVRUTLReportCapture reports;
    const char* cursor = text.get();
    LVRUTL_EXPR* tree = nullptr;
    const bool ok = LVR::ExprValidate(&Hooks(), nullptr, &cursor, build ? &tree : nullptr);
    Require(cursor >= text.get() && cursor < text.limit(), "the cursor stays inside the text");
    Require(!ok || *cursor == '\0', "a whole expression is consumed to the end of the text");
    Require(!ok || !build || tree != nullptr, "a whole expression gives a tree");
    Require(build || tree == nullptr, "nothing is built without an output");
    const ZURUnicodeString dump = LVR::ExprDump(tree);
    const bool backslashes = lvrfuzz::AnyNode(tree, &HoldsBackslash);
    const bool inexactReals = lvrfuzz::AnyNode(tree, &HoldsInexactReal);
    LVR::ExprDestroy(&Hooks(), nullptr, tree);
    return Parse{
        ok,
        cursor,
        reports.reports().size(),
        std::string(dump.ConvertToChar(), static_cast<std::size_t>(dump.GetLengthInByte())),
        backslashes,
        inexactReals};
}

// The dump of what dump reads back as; nothing when it does not read back, which a chain
// nested deeper than the parser allows may cause.
std::optional<std::string> Redump(const std::string& dump) {
    const Parse again = Validate(lvrfuzz::ExactText(dump), true);
    if (!again.ok)
        return std::nullopt;
    return again.dump;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lvrfuzz::CheckEveryReport();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lvrfuzz::ExactText text(data, size);
    const Parse built = Validate(text, true);
    const Parse checked = Validate(text, false);
    Require(built.ok == checked.ok, "building or not, a text parses the same");
    Require(built.rest == checked.rest, "building or not, the cursor stops at the same place");
    Require(built.reports == checked.reports, "building or not, the same reports are made");
    if (!built.ok || built.backslashes)
        return 0;
    // Reading a dump back may turn whole reals into integers, after which the text is a fixed
    // point: its dump reads back as itself. A backslash in a string is written bare and read
    // back as an escape, every time anew, so such trees have no fixed point.
    const std::optional<std::string> second = Redump(built.dump);
    if (!second)
        return 0;
    // Every other real is written with the digits it needs, so the first dump is already the
    // fixed point.
    Require(built.inexactReals || *second == built.dump, "a dump reads back as the same tree");
    const std::optional<std::string> third = Redump(*second);
    Require(!third || *third == *second, "a dump read back dumps the same");
    return 0;
}
