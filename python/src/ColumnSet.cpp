/*
 * Keeps shared columns by name and resolves an expression's names to raw pointers.
 */
#include "ColumnSet.h"

namespace lvrpy {

void ColumnSet::Add(const std::string& name, std::shared_ptr<const Column> column) {
    byName_[name] = std::move(column);
}

const Column* ColumnSet::Find(const std::string& name) const {
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second.get();
}

void ColumnSet::BindSlots(const std::vector<std::string>& names) {
    slots_.clear();
    for (const std::string& name : names) {
        // A later Add does not update the slot, so columns are added before binding.
        slots_.push_back(Find(name));
    }
}

}  // namespace lvrpy
