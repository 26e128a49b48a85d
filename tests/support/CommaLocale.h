// A decimal-comma process locale for the tests that prove number text ignores the locale. Hosts
// may switch the whole process to such a locale; files written under one must read back under
// another. The scope switches for its lifetime and restores the previous locale afterwards; the
// fixture runs each of its tests inside one, and skips them where the machine has no such locale.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace lvrutltest {

class ScopedCommaLocale {
public:
    ScopedCommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
            unavailable_ = "the de_DE.UTF-8 locale is not installed";
            return;
        }
        if (std::strcmp(std::localeconv()->decimal_point, ",") != 0)
            unavailable_ = "de_DE.UTF-8 does not use a decimal comma here";
    }
    ~ScopedCommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    // Null when the comma locale is in force; otherwise why it is not, for GTEST_SKIP.
    const char* unavailable() const { return unavailable_; }

private:
    std::string previous_;
    const char* unavailable_ = nullptr;
};

class CommaLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (comma_.unavailable() != nullptr)
            GTEST_SKIP() << comma_.unavailable();
    }

private:
    ScopedCommaLocale comma_;
};

}  // namespace lvrutltest
