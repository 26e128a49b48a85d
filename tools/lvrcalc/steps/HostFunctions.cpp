#include "steps/HostFunctions.h"

#include "fields/FieldValue.h"
#include "steps/RecordHost.h"

#include "LVRUTLCommon/text/LVRUTLCStringFunctions.h"

#include <array>
#include <string_view>

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

// A number, or a string that a field holding it would be read as a number from ("2.50"). The
// value may be overwritten.
bool IsNumberValue(LVRUTLExprValue* value) {
    switch (LVR::ExprValueType(value)) {
        case LVRUTL_TYPE_INT:
        case LVRUTL_TYPE_REAL:
            return true;
        case LVRUTL_TYPE_STRING:
            break;
        default:
            return false;
    }
    const ZURUnicodeString text = LVR::ExprValueString(value);
    const std::string_view view(text.CastToCharPtr(),
                                static_cast<std::size_t>(text.GetLengthInByte()));
    const FieldKind kind = StoreFieldValue(view, FieldTyping{}, false, value);
    return kind == FieldKind::Number || kind == FieldKind::NumericText;
}

// The value of a test of the call's one argument, by how it evaluated and its value; null when
// the argument fails.
LVRUTLExprValue* TestArgument(RecordHost& host, LVRUTL_EXPR* node,
                              bool (*test)(RecordHost::Outcome, LVRUTLExprValue*)) {
    LVRUTLExprValue* value = LVR::ExprValueNew(host.chain());
    const RecordHost::Outcome outcome =
        host.EvaluateArgument(LVR::ExprExternalFunctionGetArg(node, 0), value);
    if (outcome == RecordHost::Outcome::Failed) {
        LVR::ExprValueDelete(value, host.chain());
        return nullptr;
    }
    LVR::ExprValueSetBool(value, test(outcome, value));
    return value;
}

// isnull(x): whether x is missing.
LVRUTLExprValue* IsNull(RecordHost& host, LVRUTL_EXPR* node) {
    return TestArgument(host, node, [](RecordHost::Outcome outcome, LVRUTLExprValue*) {
        return outcome == RecordHost::Outcome::Missing;
    });
}

// isnumber(x): whether x is a number, not missing.
LVRUTLExprValue* IsNumber(RecordHost& host, LVRUTL_EXPR* node) {
    return TestArgument(host, node, [](RecordHost::Outcome outcome, LVRUTLExprValue* value) {
        return outcome == RecordHost::Outcome::Value && IsNumberValue(value);
    });
}

// coalesce(a, b, ...): the first argument that is not missing, evaluated from the left; the
// arguments after it are not evaluated. Missing when every one is.
LVRUTLExprValue* Coalesce(RecordHost& host, LVRUTL_EXPR* node) {
    LVRUTLExprValue* value = LVR::ExprValueNew(host.chain());
    const unsigned long long count = LVR::ExprExternalFunctionNoArgs(node);
    for (unsigned long long i = 0; i < count; ++i) {
        switch (host.EvaluateArgument(LVR::ExprExternalFunctionGetArg(node, i), value)) {
            case RecordHost::Outcome::Value:
                return value;
            case RecordHost::Outcome::Missing:
                continue;
            case RecordHost::Outcome::Failed:
                LVR::ExprValueDelete(value, host.chain());
                return nullptr;
        }
    }
    host.SetMissingResult(value);
    return value;
}

// prev(x): the value x had for the record before, within the record's group; missing for the
// first.
LVRUTLExprValue* Prev(RecordHost& host, LVRUTL_EXPR* node) {
    return host.Previous(node);
}

constexpr std::array<HostFunction, 4> kHostFunctions = {{
    {"isnull", 1, 1, LVRUTL_TYPE_BOOL, &IsNull},
    {"isnumber", 1, 1, LVRUTL_TYPE_BOOL, &IsNumber},
    {"coalesce", 1, -1, LVRUTL_TYPE_UNSET, &Coalesce},
    {"prev", 1, 1, LVRUTL_TYPE_UNSET, &Prev},
}};
const HostFunction& kPrev = kHostFunctions[3];

}  // namespace

bool IsPreviousCall(const LVRUTL_EXPR* node) {
    return node->op == LVRUTL_OP_EXTERNAL_CALL && node->data == &kPrev;
}

bool CallsPrevious(const LVRUTL_EXPR* tree) {
    if (tree == nullptr) {
        return false;
    }
    if (IsPreviousCall(tree)) {
        return true;
    }
    for (const LVRUTL_EXPR* child : tree->args) {
        if (CallsPrevious(child)) {
            return true;
        }
    }
    return false;
}

const HostFunction* FindHostFunction(const char* name) {
    for (const HostFunction& function : kHostFunctions) {
        if (LVRUTLCStringFunctions::CStringCompareNC(name, function.name) == 0) {
            return &function;
        }
    }
    return nullptr;
}

}  // namespace lvrcalc
