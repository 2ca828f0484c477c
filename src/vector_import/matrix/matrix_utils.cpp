/*
 * Builds 3x3 affine matrices for the transform kinds and applies one to a fixed-point point. The
 * builders hand their top two rows to FromRows, which keeps the bottom row at 0 0 1, so products
 * of these matrices stay affine.
 */
#include "vector_import/matrix/matrix_utils.h"

#include <cmath>

#include "vector_import/matrix/fixed_point.h"
#include "vector_import/shapes/float_math.h"

namespace {

Matrix FromRows(double m00, double m01, double m02, double m10, double m11, double m12) {
    Matrix m = Matrix::IdentityMatrix(3, 3);
    m(0, 0) = m00;
    m(0, 1) = m01;
    m(0, 2) = m02;
    m(1, 0) = m10;
    m(1, 1) = m11;
    m(1, 2) = m12;
    return m;
}

}  // namespace

// The six arguments run down the columns, so they are reordered into the rows a, c, e and b, d, f;
// e and f end up as the shift.
Matrix MatrixUtils::Transform(float a, float b, float c, float d, float e, float f) {
    return FromRows(a, c, e, b, d, f);
}

Matrix MatrixUtils::Translate(float x, float y) { return FromRows(1, 0, x, 0, 1, y); }

Matrix MatrixUtils::Rotate(float a) {
    const float cosA = Meshform::FloatMath::Cos(a);
    const float sinA = Meshform::FloatMath::Sin(a);
    return FromRows(cosA, -sinA, 0, sinA, cosA, 0);
}

Matrix MatrixUtils::Scale(float x, float y) { return FromRows(x, 0, 0, 0, y, 0); }

Matrix MatrixUtils::SkewX(float a) { return FromRows(1, Meshform::FloatMath::Tan(a), 0, 0, 1, 0); }

Matrix MatrixUtils::SkewY(float a) { return FromRows(1, 0, 0, Meshform::FloatMath::Tan(a), 1, 0); }

ClipperLib::IntPoint MatrixUtils::MultiplyScaledPoint(const Matrix& matrix, const ClipperLib::IntPoint& point) {
    // Scaled to units first because the matrix's shift is in units: with a shift of 2, X = 8192
    // becomes 1, moves to 3 and returns as 24576.
    const double x = static_cast<double>(point.X) / Meshform::FIXED_POINT_SCALE;
    const double y = static_cast<double>(point.Y) / Meshform::FIXED_POINT_SCALE;
    // The last column of matrix * P, with P the identity holding (x, y) in its last column, summed
    // in the same order as the full product.
    const double r02 = ((0.0 + matrix(0, 0) * x) + matrix(0, 1) * y) + matrix(0, 2) * 1.0;
    const double r12 = ((0.0 + matrix(1, 0) * x) + matrix(1, 1) * y) + matrix(1, 2) * 1.0;
    return ClipperLib::IntPoint(Meshform::TruncateToFixed(Meshform::FIXED_POINT_SCALE * r02),
                                Meshform::TruncateToFixed(Meshform::FIXED_POINT_SCALE * r12));
}
