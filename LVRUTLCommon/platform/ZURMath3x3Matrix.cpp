/*
 * Fills matrices element by element: the default constructor gives the identity, and Transpose
 * writes each element into a fresh matrix with its indices exchanged.
 */
#include "LVRUTLCommon/platform/ZURMath3x3Matrix.h"

ZURMath3x3Matrix::ZURMath3x3Matrix()
    : elements_{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}} {}

ZURMath3x3Matrix ZURMath3x3Matrix::Transpose() const {
    ZURMath3x3Matrix transposed;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            transposed.elements_[row][col] = elements_[col][row];
        }
    }
    return transposed;
}
