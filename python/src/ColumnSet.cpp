/*
 * Owns the columns and finds them by name or slot.
 */
#include "ColumnSet.h"

namespace lvrpy {

Column& ColumnSet::Add(const std::string& name) {
    auto column = std::make_unique<Column>();
    column->name = name;
    Column* added = column.get();
    columns_.push_back(std::move(column));
    // A replaced column stays owned, so pointers to it remain valid; slots keep pointing at it
    // until BindSlots runs again.
    byName_[name] = added;
    return *added;
}

const Column* ColumnSet::Find(const std::string& name) const {
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
}

void ColumnSet::BindSlots(const std::vector<std::string>& names) {
    slots_.clear();
    for (const std::string& name : names) {
        slots_.push_back(Find(name));
    }
}

}  // namespace lvrpy
