// LVRUTLExprAnalysis: what a host learns about a formula without evaluating it, so that it need
// not restate the language's rules: which types are numbers, which codes may answer differently
// at each evaluation, how a tree reads its variables, and where a failed parse stopped in its
// text. Every function is static, only reads what it is given and keeps nothing; any thread may
// call them, on trees that no thread is building or destroying at the time.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/diagnostics/LVRUTLReportCapture.h"
#include "LVRUTLCommon/expression/LVRUTLExprValue.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR.h"

#include <cstddef>
#include <string>
#include <vector>

class LVRUTL_API LVRUTLExprAnalysis {
public:
    // Returned by the offsets below for a report or text that points nowhere in the text.
    static constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

    // --- Types and codes.
    // Whether a value of type is a number: bool, int or real. These are the types a compiled
    // program binds to a column and computes with; every other type is left to the walker.
    [[nodiscard]] static bool IsNumberType(LVRUTL_EXPR_TYPE type);
    // Whether a node of code op may answer differently at each evaluation of one tree, or acts
    // on the world: the random numbers, the clocks and system. Such a node is never folded to a
    // constant, and a host that evaluates records out of order changes what it answers.
    [[nodiscard]] static bool VariesBetweenEvaluations(LVRUTL_EXPR_OP op);
    // Whether some node of tree has such a code; false for a null tree. Any depth of tree.
    [[nodiscard]] static bool AnyVariesBetweenEvaluations(const LVRUTL_EXPR* tree);

    // --- Variables.
    struct VariableRead {
        std::string name;  // a literal name, as the tree holds it
        // Every occurrence of the name is read by the walker only through its real, as
        // ExprValueReal reads it: an operand of a numeric code (arithmetic, the numeric
        // built-ins), parentheses looked through. A host may then give the variable as a real
        // column whatever the types of its values, and the answers stay the walker's.
        bool onlyAsReal;
    };
    // The variables that tree names with a literal name, each name once, in the order in which a
    // left-to-right walk first meets them. rootAsReal says whether the host reads the tree's own
    // value only as a real (ExprEvalReal, a compiled program): a tree that is one variable then
    // reads it only as a real. A variable whose name is computed is not listed, and a variable
    // inside the name of one is never read only as a real. Empty for a null tree; any depth.
    [[nodiscard]] static std::vector<VariableRead> VariableReads(const LVRUTL_EXPR* tree,
                                                                 bool rootAsReal);

    // --- Parse failures. text is the text that was parsed, whole and NUL-terminated; reports are
    // those that an LVRUTLReportCapture kept while it was parsed.
    // Where report points in text: for a report whose subject is the text that remained to be
    // read (a syntax error, a missing parenthesis, text nested too deep, a malformed literal) the
    // offset where that text begins, blanks skipped; for the warning that '^' is the exclusive or,
    // the offset of the '^'. kNoOffset for a report that names something instead (an unknown
    // variable or function, a wrong number of arguments) and for one whose subject does not end
    // text, a subject cut by the capture included.
    [[nodiscard]] static std::size_t ReportOffset(const char* text,
                                                  const LVRUTLReportCapture::Report& report);
    // Where a failed parse of text stopped: the furthest of cursor (where ExprValidate left it,
    // a position in text) and the offsets of the reports. The parser may leave the cursor
    // before the failing part of an operand; the reports name where it failed.
    [[nodiscard]] static std::size_t ParseStopOffset(
        const char* text, const char* cursor,
        const std::vector<LVRUTLReportCapture::Report>& reports);
};
