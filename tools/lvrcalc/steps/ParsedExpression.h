// ParsedExpression: one expression of lvrcalc's command line or interactive input, parsed once
// with a RecordHost, and the message shown when it does not parse: the expression with a caret
// under the place where parsing stopped and the texts the parser reported. The tree belongs to
// the object and is destroyed with the host's hooks, so the host must outlive it. Move-only; one
// thread.
#pragma once

#include "steps/ReportCollector.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct LVRUTL_EXPR;

namespace lvrcalc {

class RecordHost;

class ParsedExpression {
public:
    // Parses text with host's hooks. On failure the result holds no tree and ErrorMessage()
    // tells why. The parser's reports on a successful parse are about ^ read as bitwise exclusive
    // or: without allowXor they make the parse fail, with it they become WarningMessage().
    static ParsedExpression Parse(RecordHost& host, ReportCollector& reports,
                                  const std::string& text, bool allowXor);

    bool ok() const { return tree_ != nullptr; }
    LVRUTL_EXPR* tree() const { return tree_.get(); }
    const std::string& text() const { return text_; }

    // What to show for a failed parse: the headline (what went wrong), then the text with a
    // caret line under it, then one line per reported text. Each line ends with a newline;
    // label names the expression in the headline ("--where").
    std::string ErrorMessage(const std::string& label) const;
    // After a successful parse, a warning with a caret line for each ^ read as bitwise
    // exclusive or; empty when there is none.
    std::string WarningMessage(const std::string& label) const;
    // How the text reads where it looks like a typo: "a * * b" is a times the variable that b
    // names. Empty for most texts; shown with every error of the expression.
    const std::string& readAs() const { return readAs_; }
    // After a failed parse, the variable name that the host did not know; empty for any other
    // failure.
    const std::string& unknownName() const { return unknownName_; }

private:
    // Trees go with the hooks that built them.
    struct TreeDeleter {
        RecordHost* host;
        void operator()(LVRUTL_EXPR* tree) const;
    };

    ParsedExpression() = default;

    std::unique_ptr<LVRUTL_EXPR, TreeDeleter> tree_{nullptr, TreeDeleter{nullptr}};
    std::string text_;
    // Failure details: what went wrong, the byte offset to mark, an unknown variable name, and
    // the parser's reports in order.
    std::string problem_;
    std::size_t errorOffset_ = 0;
    std::string unknownName_;
    std::vector<ReportCollector::Report> reports_;
    std::string readAs_;
};

// The line that puts a caret under byte offset of text when both are printed one above the
// other: UTF-8 continuation bytes take no column of their own, and tabs are copied so that the
// caret lines up whatever the tab width.
std::string CaretLine(const std::string& text, std::size_t offset);

}  // namespace lvrcalc
