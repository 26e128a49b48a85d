// ZURMath3x3Matrix: a 3x3 matrix of doubles, the linear part of a transformation. It acts on
// column vectors: element (row, col) multiplies the col-th coordinate into the row-th. A plain
// value; distinct matrices may be used on different threads at once.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"

class LVRUTL_API ZURMath3x3Matrix {
public:
    // The identity.
    ZURMath3x3Matrix();

    // The element at row and col, both 0, 1 or 2 (not tested).
    double& operator()(int row, int col) { return elements_[row][col]; }
    double operator()(int row, int col) const { return elements_[row][col]; }

    // The transposed matrix; this one is unchanged.
    ZURMath3x3Matrix Transpose() const;

private:
    double elements_[3][3];
};
