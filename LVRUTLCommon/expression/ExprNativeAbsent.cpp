// Built in place of the translation into machine code when the library is configured without
// it (LVRUTL_NATIVE_CODE off, or no asmjit): every program runs the record executor.
#include "LVRUTLCommon/expression/internal/ExprProgramCode.h"

namespace lvrutl::internal {

bool ExprTranslateNative(LVRUTLExprProgram::Code& /*code*/) {
    return false;
}

}  // namespace lvrutl::internal
