/*
 * Answers the expression library's hooks, static functions that get back to the host through ctx.
 * A reference goes from name to position to value: Find gives the position, a node's data word may
 * keep it, and Current picks the variable's own value or its block's record. EvaluateArgument
 * keeps the missing flag of a host function's argument apart from that of the calling evaluation.
 * For prev(), SetGroup comes before a record's evaluation and CatchUpPrevious after it, because
 * the kept values are stored by call and group.
 */
#include "steps/RecordHost.h"

#include "fields/FieldValue.h"
#include "steps/HostFunctions.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"

#include <algorithm>

namespace lvrcalc {
namespace {

using LVR = LVRUTLExpression;

// The parser hands over grade[i, j] as grade[,]: a name, [, one comma per further index, ].
bool IsSubscriptPattern(const std::string& name) {
    const std::size_t open = name.find('[');
    if (open == std::string::npos || open == 0 || name.back() != ']') {
        return false;
    }
    // In grade[,] the first character after [ that is no comma is at 7, the last index, so it
    // matches; in grade[i] it is at 6 of 7, so it does not.
    return name.find_first_not_of(',', open + 1) == name.size() - 1;
}

// A data word holds a variable's position plus one, so that null means "not looked up yet".
void* PositionWord(std::size_t position) {
    return reinterpret_cast<void*>(position + 1);
}

// The word must not be null, since subtracting one would wrap to the largest size_t. Position 0 is
// stored as 1.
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

RecordHost::RecordHost(Names names)
    : namesAccepted_(names),
      names_(std::make_shared<NameTable>()),
      absent_(LVR::ExprValueNewNull(&chain_)) {
    hooks_.VariableNameValidate = &RecordHost::VariableNameValidate;
    hooks_.VariableType = &RecordHost::VariableType;
    hooks_.VariableEval = &RecordHost::VariableEval;
    hooks_.ExternalFunctionNameValidate = &RecordHost::ExternalFunctionNameValidate;
    hooks_.ExternalFunctionType = &RecordHost::ExternalFunctionType;
    hooks_.ExternalFunctionEval = &RecordHost::ExternalFunctionEval;
    // The data words hold positions and point at constant functions, so there is nothing to
    // release when a tree goes: no cleanup hook. ^ is a bitwise operator, which users who mean a
    // power do not expect; the parser reports each one.
    hooks_.WarnBitXorCaret = true;
}

// Several positions may share absent_, so the loop skips them and it is deleted once. ExprCleanup
// comes last because the deletions still use the chain. Block values are left alone, as the host
// does not own them.
RecordHost::~RecordHost() {
    for (auto& [call, value] : previous_) {
        LVR::ExprValueDelete(value, &chain_);
    }
    for (Variable& variable : variables_) {
        if (Owns(variable)) {
            LVR::ExprValueDelete(variable.value, &chain_);
        }
    }
    LVR::ExprValueDelete(absent_, &chain_);
    LVR::ExprCleanup(&chain_);
}

bool RecordHost::AddName(const std::string& name) {
    if (names_->byName.count(name) != 0) {
        return false;
    }
    // The map's key is a view, so it must point at the stored copy, not at the caller's string.
    // The size before push_back is the new position: the first name gets 0.
    const std::string& kept = names_->names.emplace_back(name);
    names_->byName.emplace(kept, variables_.size());
    variables_.push_back(Variable{absent_, nullptr});
    return true;
}

LVRUTLExprValue* RecordHost::AddVariable(const std::string& name) {
    if (!AddName(name)) {
        return nullptr;
    }
    return variables_.back().value = LVR::ExprValueNewNull(&chain_);
}

std::unique_ptr<RecordHost> RecordHost::Clone(const std::vector<std::size_t>& live) const {
    auto clone = std::make_unique<RecordHost>(namesAccepted_);
    clone->names_ = names_;
    clone->trackMissing_ = trackMissing_;
    clone->variables_.assign(variables_.size(), Variable{clone->absent_, nullptr});
    for (const std::size_t p : live) {
        Variable& variable = clone->variables_[p];
        // A position listed twice in live gets one value, not two. Blocks are not carried over:
        // the clone copies the variable's own value.
        if (!clone->Owns(variable)) {
            variable.value = LVR::ExprValueNew(&clone->chain_);
            LVR::ExprValueSetValue(variable.value, variables_[p].value);
        }
    }
    return clone;
}

bool RecordHost::Find(std::string_view name, std::size_t* position) const {
    const auto found = names_->byName.find(name);
    if (found == names_->byName.end()) {
        return false;
    }
    *position = found->second;
    return true;
}

// referenced needs size() entries. A literal name that the host does not hold counts as computed,
// and its data word is left as it was.
bool RecordHost::BindNames(LVRUTL_EXPR* tree, std::vector<bool>& referenced) const {
    if (tree == nullptr) {
        return false;
    }
    bool computed = false;
    if (tree->op == LVRUTL_OP_EXTERNAL_CALL) {
        tree->data = const_cast<HostFunction*>(
            FindHostFunction(LVRUTLExpression::ExprExternalFunctionName(tree)));
    }
    if (tree->op == LVRUTL_OP_VAR) {
        const char* name = tree->args.empty() ? nullptr : LiteralName(tree->args[0]);
        std::size_t position = 0;
        if (name != nullptr && Find(name, &position)) {
            tree->data = PositionWord(position);
            referenced[position] = true;
        } else {
            computed = true;
        }
    }
    for (LVRUTL_EXPR* child : tree->args) {
        // The call stands before || so that every child is visited; the other way round, children
        // after the first computed name would stay unbound.
        computed = BindNames(child, referenced) || computed;
    }
    return computed;
}

// The flag is cleared for the argument and restored afterwards, so nested calls do not disturb
// each other. Missing takes precedence over Failed, and value is examined only after a successful
// evaluation.
RecordHost::Outcome RecordHost::EvaluateArgument(LVRUTL_EXPR* node, LVRUTLExprValue* value) {
    const bool outer = readMissing_;
    readMissing_ = false;
    const bool ok = LVR::ExprEval(&hooks_, this, node, value, nullptr, &chain_);
    const bool missing = readMissing_ || (ok && IsMissing(value));
    readMissing_ = outer;
    if (missing) {
        return Outcome::Missing;
    }
    return ok ? Outcome::Value : Outcome::Failed;
}

// The result is filled before KeepPrevious overwrites the kept value. With 5 then 8 in one group,
// the first call gives missing and keeps 5, the second gives 5 and keeps 8.
LVRUTLExprValue* RecordHost::Previous(LVRUTL_EXPR* call) {
    LVRUTLExprValue* result = LVR::ExprValueNew(&chain_);
    // A new key starts as a null pointer. The reference stays valid even if a nested prev() adds
    // entries while the argument is evaluated, because std::map does not move its elements.
    LVRUTLExprValue*& kept = previous_[{call, group_}];
    if (kept == nullptr || IsMissing(kept)) {
        SetMissingResult(result);
    } else {
        LVR::ExprValueSetValue(result, kept);
    }
    KeepPrevious(call, kept);
    previousSeen_.push_back(call);
    return result;
}

void RecordHost::KeepPrevious(LVRUTL_EXPR* call, LVRUTLExprValue*& kept) {
    if (kept == nullptr) {
        kept = LVR::ExprValueNew(&chain_);
    }
    // A missing or failed argument is kept as missing, so that the next record does not read an
    // older value.
    if (EvaluateArgument(LVR::ExprExternalFunctionGetArg(call, 0), kept) != Outcome::Value) {
        SetMissing(kept);
    }
}

void RecordHost::CatchUpPrevious(LVRUTL_EXPR* tree) {
    CatchUpCalls(tree);
    // Calls left in the list would be skipped by later catch-ups.
    previousSeen_.clear();
}

void RecordHost::CatchUpCalls(LVRUTL_EXPR* tree) {
    if (tree == nullptr) {
        return;
    }
    for (LVRUTL_EXPR* child : tree->args) {
        CatchUpCalls(child);
    }
    if (IsPreviousCall(tree) &&
        std::find(previousSeen_.begin(), previousSeen_.end(), tree) == previousSeen_.end()) {
        KeepPrevious(tree, previous_[{tree, group_}]);
    }
}

void RecordHost::SetMissingResult(LVRUTLExprValue* value) {
    if (!trackMissing_) {
        LVR::ExprValueSetNull(value);
        return;
    }
    readMissing_ = true;
    SetMissing(value);
}

std::string RecordHost::NameStartingWith(const std::string& prefix) const {
    for (const std::string& name : names_->names) {
        // The length test keeps the index in range and leaves out an exact match: for the prefix
        // net, net-pay is found, but net and network are not.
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

const RecordHost::Variable* RecordHost::FindVariable(const char* name) const {
    std::size_t position = 0;
    return Find(name, &position) ? &variables_[position] : nullptr;
}

bool RecordHost::HasSubscripted(const std::string& pattern) const {
    // grade[,] gives the base grade[, whatever the number of indexes. Without a [ the base would
    // be empty and match every name, so callers test IsSubscriptPattern first.
    const std::string base = pattern.substr(0, pattern.find('[') + 1);
    for (const std::string& name : names_->names) {
        if (name.compare(0, base.size(), base) == 0) {
            return true;
        }
    }
    return false;
}

// With a null data there is nowhere to keep a position, so the name is looked up each time.
// Storing one writes to the tree, which is why threads sharing a tree need it bound beforehand.
const RecordHost::Variable* RecordHost::Resolve(const char* name, void** data) const {
    if (data == nullptr) {
        return FindVariable(name);
    }
    if (*data == nullptr) {
        std::size_t position = 0;
        if (!Find(name, &position)) {
            return nullptr;
        }
        *data = PositionWord(position);
    }
    return &variables_[PositionOf(*data)];
}

bool RecordHost::VariableNameValidate(void* ctx, const char* name) {
    auto* self = static_cast<RecordHost*>(ctx);
    const std::string text = name;
    // An indirect reference (empty pattern) names its variable only when it is evaluated.
    if (self->namesAccepted_ == Names::Any || text.empty() || self->FindVariable(name) != nullptr) {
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
    // The type is that of the value shown now, so it can change from record to record.
    return variable == nullptr ? LVRUTL_TYPE_UNSET : LVR::ExprValueType(self->Current(*variable));
}

LVRUTLExprValue* RecordHost::VariableEval(void* ctx, const char* name, void** data,
                                          LVRUTLExprValue** chain) {
    auto* self = static_cast<RecordHost*>(ctx);
    const Variable* variable = self->Resolve(name, data);
    if (variable == nullptr) {
        // Only a computed name can miss; the library fails the evaluation silently, so the
        // host says which name it was, through the same funnel as the library's reports.
        LVRUTLMessage::LVRMessageHandler(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR,
                                         LVRUTLMessage::LVRMESSAGE_REASON_UNKNOWN_VARIABLE, "", "",
                                         ZURUnicodeString("no variable ") + name, "", "", "");
        return nullptr;
    }
    LVRUTLExprValue* current = self->Current(*variable);
    // The missing value is still returned; the flag is what tells the caller about it.
    if (self->trackMissing_ && IsMissing(current)) {
        self->readMissing_ = true;
    }
    LVRUTLExprValue* value = LVR::ExprValueNew(chain);
    LVR::ExprValueSetValue(value, current);
    return value;
}

namespace {

// The host function behind a call node: bound by BindNames, or looked up (and not kept, since
// the tree may be shared).
const HostFunction* CalledFunction(LVRUTL_EXPR* node, void** data) {
    if (*data != nullptr) {
        return static_cast<const HostFunction*>(*data);
    }
    return FindHostFunction(LVR::ExprExternalFunctionName(node));
}

}  // namespace

bool RecordHost::ExternalFunctionNameValidate(void*, const char* name, int* minArgs, int* maxArgs) {
    const HostFunction* function = FindHostFunction(name);
    if (function == nullptr) {
        return false;
    }
    *minArgs = function->minArgs;
    *maxArgs = function->maxArgs;
    return true;
}

LVRUTL_EXPR_TYPE RecordHost::ExternalFunctionType(void*, LVRUTL_EXPR* node, void** data) {
    const HostFunction* function = CalledFunction(node, data);
    return function == nullptr ? LVRUTL_TYPE_UNSET : function->type;
}

LVRUTLExprValue* RecordHost::ExternalFunctionEval(void* ctx, LVRUTL_EXPR* node, void** data) {
    const HostFunction* function = CalledFunction(node, data);
    // The function receives the call node, not evaluated arguments, and evaluates what it needs on
    // this host.
    return function == nullptr ? nullptr : function->eval(*static_cast<RecordHost*>(ctx), node);
}

}  // namespace lvrcalc
