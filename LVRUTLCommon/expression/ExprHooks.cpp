#include "LVRUTLCommon/expression/LVRUTLExpression.h"

// Process-wide and written without a lock: hosts register once at start-up, before other threads
// parse or evaluate.
LVRUTLExpression::ProductNameValidateFn LVRUTLExpression::ProductFunctionNameValidate = nullptr;
LVRUTLExpression::ProductTypeFn LVRUTLExpression::ProductFunctionType = nullptr;
LVRUTLExpression::ProductEvalFn LVRUTLExpression::ProductFunctionEval = nullptr;
LVRUTLExpression::ProductCleanupFn LVRUTLExpression::ProductFunctionCleanup = nullptr;

void LVRUTLExpression::ExprRegisterProductFunctions(ProductNameValidateFn nameValidate,
                                                    ProductTypeFn type, ProductEvalFn eval,
                                                    ProductCleanupFn cleanup) {
    ProductFunctionNameValidate = nameValidate;
    ProductFunctionType = type;
    ProductFunctionEval = eval;
    ProductFunctionCleanup = cleanup;
}
