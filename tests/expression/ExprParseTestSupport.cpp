/*
 * Runs one parse on an exact-size copy of a text and hands back plain values: the outcome, the
 * dump of the tree and the text left over. Validate and ParseWith copy what they need out of the
 * tree and the buffer before either goes away, so their results outlive the parse. RunOnStack runs
 * work on a joined thread with a chosen stack size.
 */
#include "ExprParseTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstring>

namespace parsetest {
namespace {

using LVR = LVRUTLExpression;

std::string Bytes(const ZURUnicodeString& s) {
    return std::string(s.ConvertToChar(), static_cast<std::size_t>(s.GetLengthInByte()));
}

void* RunWork(void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    return nullptr;
}

}  // namespace

ExactText::ExactText(const std::string& text) : bytes_(new char[text.size() + 1]) {
    std::memcpy(bytes_.get(), text.c_str(), text.size() + 1);
}

Validated Validate(ExprTestHost& host, const std::string& text, bool build) {
    const ExactText exact(text);
    const char* cursor = exact.get();
    LVRUTL_EXPR* tree = nullptr;
    const bool ok = LVR::ExprValidate(host.hooks(), host.ctx(), &cursor, build ? &tree : nullptr);
    // The dump and the rest are copied into strings here, because the tree is destroyed next and
    // the buffer goes when exact leaves scope.
    const Validated validated{ok, tree != nullptr, DumpOf(tree), cursor};
    LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
    return validated;
}

Parsed ParseWith(ParseFunction parse, ExprTestHost& host, const std::string& text, bool build) {
    const ExactText exact(text);
    const char* cursor = exact.get();
    LVRUTL_EXPR* tree = nullptr;
    const LVRUTL_PARSE_STATUS status =
        parse(host.hooks(), host.ctx(), &cursor, build ? &tree : nullptr);
    const Parsed parsed{status, DumpOf(tree), cursor};
    LVR::ExprDestroy(host.hooks(), host.ctx(), tree);
    return parsed;
}

std::string DumpOf(LVRUTL_EXPR* node) {
    return Bytes(LVR::ExprDump(node));
}

std::string Real(const std::string& digits) {
    // The size test keeps the unsigned subtraction from wrapping round: "1e+10" has 5 characters
    // and gets 11 blanks, while 16 or more get none.
    return std::string(digits.size() < 16 ? 16 - digits.size() : 0, ' ') + digits;
}

std::string Repeat(const std::string& text, int count) {
    std::string repeated;
    repeated.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

void RunOnStack(std::size_t stackBytes, const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    pthread_t thread;
    // The thread borrows work by address; the join below keeps the caller's object alive until
    // RunWork is done with it.
    const int created =
        pthread_create(&thread, &attributes, &RunWork, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(created, 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

}  // namespace parsetest
