#include "ColumnHooks.h"

#include "LVRUTLCommon/diagnostics/LVRUTLMessage.h"

#include <cstdint>

namespace lvrpy {
namespace {

using LVR = LVRUTLExpression;

bool AcceptAnyName(void*, const char*) {
    return true;
}

// The column a variable reads: by the slot in a literal name's data word, by name otherwise.
const Column* Resolve(const RecordCursor& cursor, const char* name, void** data) {
    std::size_t slot = 0;
    if (data != nullptr && WordSlot(*data, &slot)) {
        return cursor.columns->Slot(slot);
    }
    return cursor.columns->Find(name);
}

LVRUTL_EXPR_TYPE VariableType(void* ctx, const char* name, void** data) {
    const Column* column = Resolve(*static_cast<RecordCursor*>(ctx), name, data);
    return column == nullptr ? LVRUTL_TYPE_UNSET : column->type;
}

LVRUTLExprValue* NewNumber(LVRUTL_EXPR_TYPE type, double number, LVRUTLExprValue** chain) {
    switch (type) {
        case LVRUTL_TYPE_BOOL:
            return LVR::ExprValueNewBool(number != 0.0, chain);
        case LVRUTL_TYPE_INT:
            return LVR::ExprValueNewInt(static_cast<int>(number), chain);
        default:
            return LVR::ExprValueNewReal(number, chain);
    }
}

LVRUTLExprValue* NewCell(const Cell& cell, LVRUTLExprValue** chain) {
    switch (cell.type) {
        case LVRUTL_TYPE_STRING:
            return LVR::ExprValueNewString(ZURUnicodeString(cell.text.data(), cell.text.size()),
                                           chain);
        case LVRUTL_TYPE_BOOL:
        case LVRUTL_TYPE_INT:
        case LVRUTL_TYPE_REAL:
            return NewNumber(cell.type, cell.number, chain);
        default:
            return LVR::ExprValueNewNull(chain);
    }
}

LVRUTLExprValue* VariableEval(void* ctx, const char* name, void** data, LVRUTLExprValue** chain) {
    const RecordCursor& cursor = *static_cast<RecordCursor*>(ctx);
    const Column* column = Resolve(cursor, name, data);
    if (column == nullptr) {
        // Only a computed name (a subscript, an indirect reference) can miss: the caller checked
        // the literal ones. The library fails such a variable silently; say which name it was.
        LVRUTLMessage::LVRMessageHandler(LVRUTLMessage::LVRMESSAGE_SEVERITY_ERROR, "", "",
                                         ZURUnicodeString("no column ") + name, "", "", "");
        return nullptr;
    }
    const std::size_t at = column->Index(cursor.record);
    if (column->IsNumeric()) {
        return NewNumber(column->type, column->numbers[at], chain);
    }
    return NewCell(column->cells[at], chain);
}

LVRUTL_EXPR_HOOKS MakeHooks() {
    LVRUTL_EXPR_HOOKS hooks;
    hooks.VariableNameValidate = &AcceptAnyName;
    hooks.VariableType = &VariableType;
    hooks.VariableEval = &VariableEval;
    // Every ^ is reported, so that a parse can refuse it: users as a rule mean a power.
    hooks.WarnBitXorCaret = true;
    // The data words hold slot numbers, nothing to release: no cleanup hook.
    return hooks;
}

}  // namespace

LVRUTL_EXPR_HOOKS* ColumnHooks() {
    // Never written after it is made; the library only reads a hooks record.
    static LVRUTL_EXPR_HOOKS hooks = MakeHooks();
    return &hooks;
}

void* SlotWord(std::size_t slot) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot) + 1U);
}

bool WordSlot(const void* word, std::size_t* slot) {
    const auto value = reinterpret_cast<std::uintptr_t>(word);
    if (value == 0) {
        return false;
    }
    *slot = static_cast<std::size_t>(value - 1U);
    return true;
}

}  // namespace lvrpy
