// ColumnHooks: the module's side of the expression hooks. Variables are the columns of a
// ColumnSet, read at the record a RecordCursor points at. The parse accepts every name; each
// literal-named variable node carries its slot (its index among the expression's names, plus
// one) in its data word, written once after the parse, so that evaluations read the words and
// never write them: one tree serves many threads and many column sets. A cursor, with its cleanup
// chain, belongs to one thread.
#pragma once

#include "ColumnSet.h"

#include "LVRUTLCommon/expression/LVRUTLExpression.h"

#include <cstddef>

namespace lvrpy {

struct RecordCursor {
    explicit RecordCursor(const ColumnSet& set) : columns(&set) {}
    ~RecordCursor() { LVRUTLExpression::ExprCleanup(&chain); }
    RecordCursor(const RecordCursor&) = delete;
    RecordCursor& operator=(const RecordCursor&) = delete;

    const ColumnSet* columns;
    std::size_t record = 0;  // the record the variables answer for
    std::size_t base = 0;    // the first record of the compiled program's current column call
    LVRUTLExprValue* chain = nullptr;
};

// The hooks record; its context is a RecordCursor*.
LVRUTL_EXPR_HOOKS* ColumnHooks();

// The data word that marks a variable node as slot; and back, or false for a word that marks
// nothing.
void* SlotWord(std::size_t slot);
bool WordSlot(const void* word, std::size_t* slot);

}  // namespace lvrpy
