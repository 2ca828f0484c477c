#pragma once

#include <polyclipping/clipper.hpp>

#include "vector_import/matrix/matrix.h"

// 3x3 affine matrices acting on columns (x, y, 1). Arguments are floats, entries doubles.
class MatrixUtils {
public:
    static Matrix Transform(float a, float b, float c, float d, float e, float f);
    static Matrix Translate(float x, float y);
    static Matrix Rotate(float a);  // radians
    static Matrix Scale(float x, float y);
    static Matrix SkewX(float a);
    static Matrix SkewY(float a);

    // Moves one fixed-point point (1/8192 units) by the matrix, truncating back to the grid.
    static ClipperLib::IntPoint MultiplyScaledPoint(const Matrix& matrix, const ClipperLib::IntPoint& point);
};
