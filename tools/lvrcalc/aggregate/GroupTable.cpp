/*
 * Numbers groups by first appearance: GroupKey packs field texts into one string, which Find maps
 * to an index shared by keys_ and, times the number of functions, accumulators_.
 */
#include "aggregate/GroupTable.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace lvrcalc {

// The fields "ab", "c" are stored as 2 ab 1 c and "a", "bc" as 1 a 2 bc, so the keys differ.
void GroupKey::Append(std::string_view field) {
    const auto length = static_cast<std::uint32_t>(field.size());
    char prefix[sizeof length];
    std::memcpy(prefix, &length, sizeof length);
    key_.append(prefix, sizeof prefix);
    key_.append(field);
}

std::vector<std::string_view> GroupKey::Fields(std::string_view key) {
    std::vector<std::string_view> fields;
    while (key.size() >= sizeof(std::uint32_t)) {
        std::uint32_t length = 0;
        std::memcpy(&length, key.data(), sizeof length);
        key.remove_prefix(sizeof length);
        fields.push_back(key.substr(0, length));
        key.remove_prefix(fields.back().size());
    }
    return fields;
}

GroupTable::GroupTable(std::vector<AggregateFunction> functions)
    : functions_(std::move(functions)) {}

std::size_t GroupTable::Find(const std::string& key) {
    // keys_.size() is read before the push, so the third new key gets index 2.
    const auto [at, added] = index_.try_emplace(key, keys_.size());
    if (added) {
        keys_.push_back(key);
        accumulators_.resize(accumulators_.size() + functions_.size());
    }
    return at->second;
}

void GroupTable::Clear() {
    index_.clear();
    keys_.clear();
    accumulators_.clear();
}

}  // namespace lvrcalc
