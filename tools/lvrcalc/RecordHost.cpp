#include "RecordHost.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

// The parser hands over grade[i, j] as grade[,]: a name, [, one comma per further index, ].
bool IsSubscriptPattern(const std::string& name) {
    const std::size_t open = name.find('[');
    if (open == std::string::npos || open == 0 || name.back() != ']') {
        return false;
    }
    return name.find_first_not_of(',', open + 1) == name.size() - 1;
}

}  // namespace

RecordHost::RecordHost(Names names) : names_(names) {
    hooks_.VariableNameValidate = &RecordHost::VariableNameValidate;
    hooks_.VariableType = &RecordHost::VariableType;
    hooks_.VariableEval = &RecordHost::VariableEval;
    // The data words point at variables this host owns, so there is nothing to release when a
    // tree goes: no cleanup hook. ^ is a bitwise operator, which users who mean a power do not
    // expect; the parser reports each one.
    hooks_.WarnBitXorCaret = true;
}

RecordHost::~RecordHost() {
    for (Variable& variable : variables_) {
        LVR::ExprValueDelete(variable.value, &chain_);
    }
    LVR::ExprCleanup(&chain_);
}

LVRUTLExprValue* RecordHost::AddVariable(const std::string& name) {
    if (byName_.count(name) != 0) {
        return nullptr;
    }
    Variable& variable = variables_.emplace_back(Variable{name, LVR::ExprValueNewNull(&chain_)});
    byName_.emplace(name, &variable);
    return variable.value;
}

std::string RecordHost::TakeRejectedName() {
    std::string name = std::move(rejectedName_);
    rejectedName_.clear();
    return name;
}

RecordHost::Variable* RecordHost::Find(const char* name) const {
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
}

bool RecordHost::HasSubscripted(const std::string& pattern) const {
    const std::string base = pattern.substr(0, pattern.find('[') + 1);
    for (const Variable& variable : variables_) {
        if (variable.name.compare(0, base.size(), base) == 0) {
            return true;
        }
    }
    return false;
}

RecordHost::Variable* RecordHost::Resolve(const char* name, void** data) const {
    if (data == nullptr) {
        return Find(name);
    }
    if (*data == nullptr) {
        *data = Find(name);
    }
    return static_cast<Variable*>(*data);
}

bool RecordHost::VariableNameValidate(void* ctx, const char* name) {
    auto* self = static_cast<RecordHost*>(ctx);
    const std::string text = name;
    // An indirect reference (empty pattern) names its variable only when it is evaluated.
    if (self->names_ == Names::Any || text.empty() || self->Find(name) != nullptr) {
        return true;
    }
    if (IsSubscriptPattern(text) && self->HasSubscripted(text)) {
        return true;
    }
    self->rejectedName_ = text;
    return false;
}

LVRUTL_EXPR_TYPE RecordHost::VariableType(void* ctx, const char* name, void** data) {
    const Variable* variable = static_cast<RecordHost*>(ctx)->Resolve(name, data);
    return variable == nullptr ? LVRUTL_TYPE_UNSET : LVR::ExprValueType(variable->value);
}

LVRUTLExprValue* RecordHost::VariableEval(void* ctx, const char* name, void** data,
                                          LVRUTLExprValue** chain) {
    const Variable* variable = static_cast<RecordHost*>(ctx)->Resolve(name, data);
    if (variable == nullptr) {
        // Only a computed name can miss; the library fails the evaluation silently, so the
        // host says which name it was, through the same funnel as the library's reports.
        LVRUTLMessage::LVRMessageHandler(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR, "", "",
                                         ZURUnicodeString("no variable ") + name, "", "", "");
        return nullptr;
    }
    LVRUTLExprValue* value = LVR::ExprValueNew(chain);
    LVR::ExprValueSetValue(value, variable->value);
    return value;
}

}  // namespace lvrcalc
