// The expression language reference, docs/expression-language.md, read and checked against the
// library, so that the document cannot drift from the code.
//
// Examples live in the document's fenced blocks tagged lvr, one per line:
//
//     expression  =>  result
//     :type expression  =>  type
//     :dump expression  =>  canonical text
//
// The expression ends at the first " => " outside its string literals, and the result follows.
// A value is written as its type and its string form: bool true, int 3, real 3.5, string "text"
// (quoted, with \" \\ \n \t and \xhh for other bytes), or null or unset alone. A failed
// evaluation is "error" followed by the non-empty subjects of its reports, text that does not
// parse as one whole expression "syntax error". After :type the result is a type alone, after
// :dump the dump's own text. A result that starts with "..." marks an example whose value comes
// from the clock, the random generator or the shell: it is parsed but never evaluated. Blank
// lines and lines starting with # are comments; any other line of an lvr block must be an
// example. Every example runs against the sample host that the document describes at its top.

#include "LVRUTLCommon/expression/LVRUTLExprProgram.h"
#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include "expression/ExprEvalTestSupport.h"
#include "expression/ExprTestHost.h"
#include "support/ScopedReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using LVR = LVRUTLExpression;

constexpr const char* kReferencePath = LVRUTL_SOURCE_DIR "/docs/expression-language.md";

// --- Reading the document.

enum class Mode { Value, Type, Dump };

struct Example {
    int line;
    Mode mode;
    std::string text;      // the expression
    std::string expected;  // the result as the document writes it
};

struct Reference {
    std::vector<Example> examples;
    // "line N: ..." for every line of an lvr block that cannot be read, and for fences that look
    // meant for examples but are not tagged lvr.
    std::vector<std::string> problems;
};

std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The position of the first " => " outside the string literals of the expression, which may hold
// one; npos when there is none.
std::size_t FindArrow(std::string_view line) {
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote != 0) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (line.substr(i, 4) == " => ")
            return i;
    }
    return std::string_view::npos;
}

// One line of an lvr block; false when it is neither a comment nor an example.
bool ReadExampleLine(std::string_view line, int number, std::vector<Example>& examples) {
    const std::string_view content = Trim(line);
    if (content.empty() || content.front() == '#')
        return true;
    const std::size_t arrow = FindArrow(content);
    if (arrow == std::string_view::npos)
        return false;
    std::string_view text = Trim(content.substr(0, arrow));
    const std::string_view expected = Trim(content.substr(arrow + 4));
    Mode mode = Mode::Value;
    if (StartsWith(text, ":type ")) {
        mode = Mode::Type;
        text = Trim(text.substr(6));
    } else if (StartsWith(text, ":dump ")) {
        mode = Mode::Dump;
        text = Trim(text.substr(6));
    }
    if (text.empty() || expected.empty())
        return false;
    examples.push_back(Example{number, mode, std::string(text), std::string(expected)});
    return true;
}

Reference ReadReference(const std::string& document) {
    Reference reference;
    std::istringstream lines(document);
    std::string line;
    int number = 0;
    bool inFence = false;
    bool inExamples = false;
    while (std::getline(lines, line)) {
        ++number;
        const std::string_view content = Trim(line);
        if (StartsWith(content, "```")) {
            const std::string_view tag = Trim(content.substr(3));
            if (!inFence && StartsWith(tag, "lvr") && tag != "lvr")
                reference.problems.push_back("line " + std::to_string(number) + ": fence tagged " +
                                             std::string(tag) + " instead of lvr");
            inExamples = !inFence && tag == "lvr";
            inFence = !inFence;
            continue;
        }
        if (inExamples && !ReadExampleLine(line, number, reference.examples))
            reference.problems.push_back("line " + std::to_string(number) +
                                         ": not an example: " + line);
    }
    if (inExamples)
        reference.problems.push_back("the last lvr block is not closed");
    return reference;
}

// --- Writing the library's results in the document's notation.

std::string BytesOf(const ZURUnicodeString& s) {
    return std::string(s.ConvertToChar(), static_cast<std::size_t>(s.GetLengthInByte()));
}

std::string Quote(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* TypeName(LVRUTL_EXPR_TYPE type) {
    switch (type) {
        case LVRUTL_TYPE_UNSET:
            return "unset";
        case LVRUTL_TYPE_NULL:
            return "null";
        case LVRUTL_TYPE_BOOL:
            return "bool";
        case LVRUTL_TYPE_INT:
            return "int";
        case LVRUTL_TYPE_REAL:
            return "real";
        case LVRUTL_TYPE_STRING:
            return "string";
    }
    return "?";
}

std::string DescribeValue(LVRUTL_EXPR_TYPE type, const ZURUnicodeString& text) {
    const std::string bytes = BytesOf(text);
    if (type == LVRUTL_TYPE_STRING)
        return "string " + Quote(bytes);
    if (bytes.empty())
        return TypeName(type);
    return std::string(TypeName(type)) + " " + bytes;
}

std::string DescribeFailure(const std::vector<lvrutltest::Report>& reports) {
    std::string described = "error";
    for (const lvrutltest::Report& report : reports) {
        if (!report.subject().empty())
            described += " " + report.subject();
    }
    return described;
}

bool IsUnchecked(const Example& example) {
    return StartsWith(example.expected, "...");
}

bool IsIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether text calls name: the name as a whole word, followed by blanks and "(".
bool Calls(const std::string& text, const std::string& name) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const std::size_t after = text.find_first_not_of(" \t", at + name.size());
        const bool wordStart = at == 0 || !IsIdentChar(text[at - 1]);
        if (wordStart && after != std::string::npos && text[after] == '(')
            return true;
    }
    return false;
}

// --- The sample host: the variables and functions that the document lists at its top.
class ExpressionReference : public ::testing::Test {
protected:
    ExpressionReference() {
        host.variables["a"] = 2;
        host.variables["b"] = 3.5;
        host.variables["name"] = std::string("core");
        host.variables["nothing"] = std::monostate();
        host.variables["which"] = std::string("b");
        host.variables["i"] = 2;
        host.variables["j"] = 3;
        host.variables["grade[2,3]"] = 0.8;
        host.variables["Cu %"] = 1.25;
        // Subscripted names reach the parser's question as a pattern, indirect ones as "".
        host.extraVariableNames = {"grade[,]", ""};

        std::ifstream file(kReferencePath, std::ios::binary);
        readable = file.is_open();
        std::ostringstream text;
        if (readable)
            text << file.rdbuf();
        reference = ReadReference(text.str());
    }
    ~ExpressionReference() override { LVR::ExprCleanup(&chain); }

    // The library's result for the example, in the document's notation.
    std::string Run(const Example& example) {
        const char* cursor = example.text.c_str();
        LVRUTL_EXPR* root = nullptr;
        const bool parsed = LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, &root);
        const exprtest::Tree tree(host, root);
        if (!parsed)
            return "syntax error";
        if (IsUnchecked(example))
            return example.expected;
        switch (example.mode) {
            case Mode::Type:
                return TypeName(LVR::ExprEvalType(host.hooks(), host.ctx(), tree.get(), &chain));
            case Mode::Dump:
                return BytesOf(LVR::ExprDump(tree.get()));
            case Mode::Value:
                break;
        }
        const lvrutltest::ScopedReports reports;
        LVRUTLExprValue* result = LVR::ExprValueNew(&chain);
        LVRUTL_EXPR_TYPE type = LVRUTL_TYPE_UNSET;
        const bool ok = LVR::ExprEval(host.hooks(), host.ctx(), tree.get(), result, &type, &chain);
        const std::string described = ok ? DescribeValue(type, LVR::ExprValueString(result))
                                         : DescribeFailure(reports.reports());
        LVR::ExprValueDelete(result, &chain);
        return described;
    }

    ExprTestHost host;
    LVRUTLExprValue* chain = nullptr;
    bool readable = false;
    Reference reference;
};

TEST_F(ExpressionReference, EveryExampleGivesTheResultItStates) {
    ASSERT_TRUE(readable) << "cannot read " << kReferencePath;
    for (const std::string& problem : reference.problems)
        ADD_FAILURE() << kReferencePath << ", " << problem;
    ASSERT_FALSE(reference.examples.empty()) << "no lvr examples found in " << kReferencePath;
    for (const Example& example : reference.examples) {
        const std::string got = Run(example);
        if (got != example.expected) {
            ADD_FAILURE() << kReferencePath << ":" << example.line << ": " << example.text
                          << "\n  the reference says: " << example.expected
                          << "\n  the library gives:  " << got;
        }
    }
}

// Every value example again through a compiled program, a, b, i and j bound to columns that hold
// the sample host's values: the program must answer what the walker answers, reports included.
TEST_F(ExpressionReference, EveryExampleCompilesToTheWalkersAnswer) {
    ASSERT_FALSE(reference.examples.empty());
    static const char* const kBound[] = {"a", "b", "i", "j"};
    const double record[] = {2, 3.5, 2, 3};
    LVRUTL_EXPR_BINDER binder;
    binder.Column = [](void*, const char* name) {
        for (int k = 0; k < 4; ++k) {
            if (std::strcmp(name, kBound[k]) == 0)
                return k;
        }
        return LVRUTLExprProgram::kNotBound;
    };
    for (const Example& example : reference.examples) {
        if (example.mode != Mode::Value || IsUnchecked(example))
            continue;
        const char* cursor = example.text.c_str();
        LVRUTL_EXPR* root = nullptr;
        const bool parsed = LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, &root);
        const exprtest::Tree tree(host, root);
        if (!parsed)
            continue;
        SCOPED_TRACE(std::string(kReferencePath) + ":" + std::to_string(example.line) + ": " +
                     example.text);
        std::string why;
        const std::unique_ptr<LVRUTLExprProgram> program =
            LVRUTLExprProgram::Compile(host.hooks(), host.ctx(), tree.get(), binder, &why);
        ASSERT_NE(program, nullptr) << why;
        double walked = 0.0;
        std::vector<std::string> walkerReports;
        bool walkerOk = false;
        {
            const lvrutltest::ScopedReports reports;
            walkerOk = LVR::ExprEvalReal(host.hooks(), host.ctx(), tree.get(), &walked, &chain);
            walkerReports = reports.Subjects();
        }
        LVRUTLExprProgramState state(*program, host.ctx());
        const lvrutltest::ScopedReports reports;
        double compiled = 0.0;
        const bool ok = program->EvalRecord(state, record, &compiled);
        EXPECT_EQ(ok, walkerOk);
        if (ok && walkerOk) {
            EXPECT_TRUE(std::memcmp(&compiled, &walked, sizeof compiled) == 0 ||
                        (std::isnan(compiled) && std::isnan(walked)))
                << compiled << " vs " << walked;
        }
        EXPECT_EQ(reports.Subjects(), walkerReports);
    }
}

// Every function name of the library, operators' names included, is shown at work. The names
// come from the dump, which writes a call without arguments as name().
TEST_F(ExpressionReference, EveryBuiltInHasAnExample) {
    ASSERT_FALSE(reference.examples.empty());
    for (int code = LVRUTL_OP_NOT; code <= LVRUTL_OP_INTEGER; ++code) {
        const auto op = static_cast<LVRUTL_EXPR_OP>(code);
        if (code == 82 || op == LVRUTL_OP_NUMBER_LITERAL || op == LVRUTL_OP_STRING_LITERAL)
            continue;
        LVRUTL_EXPR* node = LVR::ExprInternalFunction(op);
        std::string name = BytesOf(LVR::ExprDump(node));
        LVR::ExprDestroy(nullptr, nullptr, node);
        ASSERT_TRUE(name.size() > 2 && name.compare(name.size() - 2, 2, "()") == 0) << name;
        name.resize(name.size() - 2);
        bool shown = false;
        for (const Example& example : reference.examples)
            shown = shown || Calls(example.text, name);
        EXPECT_TRUE(shown) << "no example in " << kReferencePath << " calls " << name;
    }
}

// The reader itself: examples come from lvr blocks only, and whatever there is not an example is
// a problem rather than silently skipped.
TEST(ExpressionReferenceReader, TakesExamplesFromLvrBlocksAndFlagsTheRest) {
    const Reference read = ReadReference(
        "1 + 1  =>  real 2\n"                       // 1: prose
        "```cpp\n"                                  // 2
        "x  =>  y\n"                                // 3: another language
        "```\n"                                     // 4
        "```lvr\n"                                  // 5
        "# a comment\n"                             // 6
        "\n"                                        // 7
        "\"a => b\" . 1  =>  string \"a => b1\"\n"  // 8: an arrow inside a literal
        ":type 1  =>  int\n"                        // 9
        ":dump 1+2  =>  add(1,2)\n"                 // 10
        "not an example\n"                          // 11
        "```\n"                                     // 12
        "```lvr-old\n"                              // 13
        "1  =>  int 1\n"                            // 14
        "```\n");                                   // 15
    ASSERT_EQ(read.examples.size(), 3u);
    EXPECT_EQ(read.examples[0].line, 8);
    EXPECT_EQ(read.examples[0].mode, Mode::Value);
    EXPECT_EQ(read.examples[0].text, "\"a => b\" . 1");
    EXPECT_EQ(read.examples[0].expected, "string \"a => b1\"");
    EXPECT_EQ(read.examples[1].mode, Mode::Type);
    EXPECT_EQ(read.examples[1].text, "1");
    EXPECT_EQ(read.examples[1].expected, "int");
    EXPECT_EQ(read.examples[2].mode, Mode::Dump);
    EXPECT_EQ(read.examples[2].expected, "add(1,2)");
    EXPECT_THAT(read.problems, ::testing::SizeIs(2));
}

}  // namespace
