#include "steps/RecordHost.h"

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

// A data word holds a variable's position plus one, so that null means "not looked up yet".
void* PositionWord(std::size_t position) {
    return reinterpret_cast<void*>(position + 1);
}

std::size_t PositionOf(void* word) {
    return reinterpret_cast<std::size_t>(word) - 1;
}

const char* LiteralName(const LVRUTL_EXPR* node) {
    if (node == nullptr || node->op != LVRUTL_OP_STRING_LITERAL) {
        return nullptr;
    }
    return node->value.string->ConvertToChar();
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
    byName_.emplace(name, variables_.size());
    return variables_.emplace_back(Variable{name, LVR::ExprValueNewNull(&chain_), nullptr}).value;
}

std::unique_ptr<RecordHost> RecordHost::Clone() const {
    auto clone = std::make_unique<RecordHost>(names_);
    for (const Variable& variable : variables_) {
        LVR::ExprValueSetValue(clone->AddVariable(variable.name), variable.value);
    }
    return clone;
}

bool RecordHost::BindNames(LVRUTL_EXPR* tree, std::vector<bool>& referenced) const {
    if (tree == nullptr) {
        return false;
    }
    bool computed = false;
    if (tree->op == LVRUTL_OP_VAR) {
        const char* name = tree->args.empty() ? nullptr : LiteralName(tree->args[0]);
        const auto found = name == nullptr ? byName_.end() : byName_.find(name);
        if (found != byName_.end()) {
            tree->data = PositionWord(found->second);
            referenced[found->second] = true;
        } else {
            computed = true;
        }
    }
    for (LVRUTL_EXPR* child : tree->args) {
        computed = BindNames(child, referenced) || computed;
    }
    return computed;
}

std::string RecordHost::NameStartingWith(const std::string& prefix) const {
    for (const Variable& variable : variables_) {
        const std::string& name = variable.name;
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            std::string(".- [").find(name[prefix.size()]) != std::string::npos) {
            return name;
        }
    }
    return "";
}

std::string RecordHost::TakeRejectedName() {
    std::string name = std::move(rejectedName_);
    rejectedName_.clear();
    return name;
}

const RecordHost::Variable* RecordHost::Find(const char* name) const {
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : &variables_[found->second];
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

const RecordHost::Variable* RecordHost::Resolve(const char* name, void** data) const {
    if (data == nullptr) {
        return Find(name);
    }
    if (*data == nullptr) {
        const auto found = byName_.find(name);
        if (found == byName_.end()) {
            return nullptr;
        }
        *data = PositionWord(found->second);
    }
    return &variables_[PositionOf(*data)];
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
    const auto* self = static_cast<RecordHost*>(ctx);
    const Variable* variable = self->Resolve(name, data);
    return variable == nullptr ? LVRUTL_TYPE_UNSET : LVR::ExprValueType(self->Current(*variable));
}

LVRUTLExprValue* RecordHost::VariableEval(void* ctx, const char* name, void** data,
                                          LVRUTLExprValue** chain) {
    const auto* self = static_cast<RecordHost*>(ctx);
    const Variable* variable = self->Resolve(name, data);
    if (variable == nullptr) {
        // Only a computed name can miss; the library fails the evaluation silently, so the
        // host says which name it was, through the same funnel as the library's reports.
        LVRUTLMessage::LVRMessageHandler(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR,
                                         LVRUTLMessage::LVRMESSAGE_REASON_UNKNOWN_VARIABLE, "", "",
                                         ZURUnicodeString("no variable ") + name, "", "", "");
        return nullptr;
    }
    LVRUTLExprValue* value = LVR::ExprValueNew(chain);
    LVR::ExprValueSetValue(value, self->Current(*variable));
    return value;
}

}  // namespace lvrcalc
