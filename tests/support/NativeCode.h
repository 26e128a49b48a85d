// Native code in the tests: whether the build translates compiled programs into machine code,
// and a setting of LVRUTLExprProgram::SetNativeCode for a scope, back to the default (on) after
// it. One setting at a time, on the thread that runs the test.
#pragma once

#include "LVRUTLCommon/expression/LVRUTLExprProgram.h"

namespace lvrutltest {

// LVRUTL_TESTS_NATIVE_CODE comes from the tests' CMake: 1 when the library is built with
// LVRUTL_NATIVE_CODE for an x86-64 processor, where every program that calls no walker runs as
// machine code.
inline constexpr bool kNativeCodeBuilt = LVRUTL_TESTS_NATIVE_CODE != 0;

class ScopedNativeCode {
public:
    explicit ScopedNativeCode(bool enabled) { LVRUTLExprProgram::SetNativeCode(enabled); }
    ~ScopedNativeCode() { LVRUTLExprProgram::SetNativeCode(true); }
    ScopedNativeCode(const ScopedNativeCode&) = delete;
    ScopedNativeCode& operator=(const ScopedNativeCode&) = delete;
};

}  // namespace lvrutltest
