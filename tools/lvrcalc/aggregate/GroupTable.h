// GroupTable: groups of records in order of first appearance, each with one accumulator per
// --agg (none when the table only numbers the groups). A key is the group's field texts
// (GroupKey); memory grows with the number of groups, not of records. One thread at a time.
#pragma once

#include "aggregate/Accumulator.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lvrcalc {

// Builds the key of a group from its field texts, each prefixed by its length so that no text
// (a delimiter, a NUL byte) can make two different groups' keys equal. Keeps its capacity.
class GroupKey {
public:
    void Clear() { key_.clear(); }
    void Append(std::string_view field);
    const std::string& text() const { return key_; }

    // The field texts of a key that Append built, in order.
    static std::vector<std::string_view> Fields(std::string_view key);

private:
    std::string key_;
};

class GroupTable {
public:
    explicit GroupTable(std::vector<AggregateFunction> functions);

    // The index of key's group, a new one at the end when key is new.
    std::size_t Find(const std::string& key);
    void Add(std::size_t group, std::size_t aggregate, double value, double weight = 1.0) {
        accumulators_[group * functions_.size() + aggregate].Add(functions_[aggregate], value,
                                                                 weight);
    }
    // Empties the table, keeping its storage.
    void Clear();

    std::size_t size() const { return keys_.size(); }
    const std::string& key(std::size_t group) const { return keys_[group]; }
    double Result(std::size_t group, std::size_t aggregate) const {
        return accumulators_[group * functions_.size() + aggregate].Result(functions_[aggregate]);
    }

private:
    std::vector<AggregateFunction> functions_;
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<std::string> keys_;
    std::vector<Accumulator> accumulators_;  // functions_.size() per group, group after group
};

}  // namespace lvrcalc
