// A question the fuzz targets ask of whole trees: does any node match? The walk keeps a stack of
// its own, since a tree may be deeper than the machine stack allows. Only reads the tree.
#pragma once

struct LVRUTL_EXPR;

namespace lvrfuzz {

// True when matches answers true for root or any node below it; false for a null root.
bool AnyNode(const LVRUTL_EXPR* root, bool (*matches)(const LVRUTL_EXPR* node));

}  // namespace lvrfuzz
