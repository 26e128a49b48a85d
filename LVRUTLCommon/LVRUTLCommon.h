// LVRUTLCommon: the umbrella header. Includes every public header of the library.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"
#include "LVRUTLCommon/diagnostics/LVRUTLProgressBar.h"
#include "LVRUTLCommon/diagnostics/LVRUTLProgressBarManager.h"
#include "LVRUTLCommon/expression/LVRUTLExprValue.h"
#include "LVRUTLCommon/expression/LVRUTLExpression.h"
#include "LVRUTLCommon/expression/LVRUTLExpressionParse.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR.h"
#include "LVRUTLCommon/expression/LVRUTL_EXPR_HOOKS.h"
#include "LVRUTLCommon/platform/ZURFileSystem.h"
#include "LVRUTLCommon/platform/ZURListValZURUnicodeString.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"
#include "LVRUTLCommon/text/LVRUTLCStringFunctions.h"
#include "LVRUTLCommon/text/LVRUTLCharFunctions.h"
#include "LVRUTLCommon/text/LVRUTLConversionFunctions.h"
#include "LVRUTLCommon/text/LVRUTLStringFunctions.h"
