// What the parser, dump and round-trip tests share besides the test host: exact-size copies of
// input text, so that the address sanitizer catches any read past the terminating NUL; one-call
// parsing into a dump; and a runner that gives work a thread with a small stack. One test, one
// thread (apart from the runner's own).
#pragma once

#include "ExprTestHost.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace parsetest {

// The address sanitizer's redzones make frames several times larger (see ExprLimits.h); its
// builds give the small-stack threads eight times the stack.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// The stack of the threads on which the depth limits must hold: 256 KiB, scaled under the
// address sanitizer.
constexpr std::size_t kSmallStack = std::size_t{256} * 1024 * (kAddressSanitizer ? 8 : 1);

// A copy of text in a heap block of exactly its size.
class ExactText {
public:
    explicit ExactText(const std::string& text);
    const char* get() const { return bytes_.get(); }

private:
    std::unique_ptr<char[]> bytes_;
};

// What ExprValidate made of a text.
struct Validated {
    bool ok;
    bool hasTree;
    std::string dump;  // of the tree; empty without one
    std::string rest;  // the text from where *text was left
};

// ExprValidate on an exact-size copy of text with host's hooks and context; the tree, if any,
// is dumped and destroyed with the same hooks. Without build the parse builds nothing.
Validated Validate(ExprTestHost& host, const std::string& text, bool build = true);

using ParseFunction = LVRUTL_PARSE_STATUS (*)(LVRUTL_EXPR_HOOKS* hooks, void* ctx, const char** pp,
                                              LVRUTL_EXPR** out);

// What one parse function made of a text.
struct Parsed {
    LVRUTL_PARSE_STATUS status;
    std::string dump;  // of the tree, partial ones included; empty without one
    std::string rest;  // the text from where the cursor was left
};

Parsed ParseWith(ParseFunction parse, ExprTestHost& host, const std::string& text,
                 bool build = true);

// The dump of node as a byte string.
std::string DumpOf(LVRUTL_EXPR* node);

// How "%16g" writes a real: the digits right-aligned in sixteen columns.
std::string Real(const std::string& digits);

// text repeated count times.
std::string Repeat(const std::string& text, int count);

// Runs work to its end on a new thread whose stack holds stackBytes.
void RunOnStack(std::size_t stackBytes, const std::function<void()>& work);

}  // namespace parsetest
