/*
 * Searches a tree depth first, taking the last child first, and stops at the first match.
 */
#include "FuzzTree.h"

#include "LVRUTLCommon/expression/LVRUTL_EXPR.h"

#include <vector>

namespace lvrfuzz {

bool AnyNode(const LVRUTL_EXPR* root, bool (*matches)(const LVRUTL_EXPR* node)) {
    std::vector<const LVRUTL_EXPR*> open;
    if (root != nullptr)
        open.push_back(root);
    while (!open.empty()) {
        const LVRUTL_EXPR* node = open.back();
        open.pop_back();
        if (matches(node))
            return true;
        for (const LVRUTL_EXPR* child : node->args) {
            // Null children are dropped here, so neither matches nor the loop over args meets one.
            if (child != nullptr)
                open.push_back(child);
        }
    }
    return false;
}

}  // namespace lvrfuzz
