/*
 * Formats and parses text under the "C" locale, so the decimal point is '.' whatever locale the
 * host has set. ScopedCLocale switches the calling thread alone and puts its previous locale back
 * on every way out of the scope.
 */
#include "LVRUTLCommon/platform/internal/LocaleFreeText.h"

#include <locale.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace lvrutl::internal {
namespace {

// Created once, never freed: it lives as long as the process, like the C library's own "C" locale.
locale_t CLocale() {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c_locale;
}

}  // namespace

ScopedCLocale::ScopedCLocale() : previous_(uselocale(CLocale())) {}

ScopedCLocale::~ScopedCLocale() {
    uselocale(static_cast<locale_t>(previous_));
}

std::string FormatLocaleFree(const char* format, ...) {
    ScopedCLocale c_locale;
    char small[64];
    va_list args;
    va_start(args, format);
    va_list retry;
    // The first vsnprintf uses up args, so a second pass needs a copy taken beforehand.
    va_copy(retry, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (length < 0) {
        va_end(retry);
        return text;
    }
    const auto size = static_cast<std::size_t>(length);
    // The length leaves out the terminator: 63 characters fit in small, 64 take the second pass.
    if (size < sizeof small) {
        text.assign(small, size);
        va_end(retry);
        return text;
    }
    text.resize(size);
    std::vsnprintf(text.data(), size + 1, format, retry);
    va_end(retry);
    return text;
}

double StrtodLocaleFree(const char* text, char** end) {
    ScopedCLocale c_locale;
    return std::strtod(text, end);
}

}  // namespace lvrutl::internal
