/*
 * Checks the matrix type and the helpers that build transforms and apply them to integer points in
 * units of 1/8192. Matrices up to 3x3 and larger ones must give the same results, although they
 * are stored differently. Mismatched sizes, bad indices and negative dimensions raise MException.
 */
#include <gtest/gtest.h>

#include "vector_import/matrix/matrix.h"
#include "vector_import/matrix/matrix_utils.h"

namespace {

// Numbers the elements row by row from start, so each one differs and a swapped index shows up.
Matrix Filled(int rows, int cols, double start) {
    Matrix m(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) m(i, j) = start + i * cols + j;
    return m;
}

TEST(MatrixTest, IdentityShapes) {
    const Matrix wide = Matrix::IdentityMatrix(2, 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(wide(i, j), i == j ? 1.0 : 0.0) << i << "," << j;
    const Matrix zero = Matrix::ZeroMatrix(4, 4);  // larger than the inline storage
    EXPECT_EQ(zero(3, 3), 0.0);
}

TEST(MatrixTest, Products) {
    const Matrix m = Filled(3, 3, 1);
    const Matrix same = Matrix::IdentityMatrix(3, 3) * m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(same(i, j), m(i, j));

    // (2x3) * (3x4): sizes beyond the inline storage go through the same product.
    const Matrix a = Filled(2, 3, 1);  // 1 2 3 / 4 5 6
    const Matrix b = Filled(3, 4, 0);  // 0 1 2 3 / 4 5 6 7 / 8 9 10 11
    const Matrix c = a * b;
    // The outer sizes remain: 2 rows from a, 4 columns from b. The elements read below depend on
    // them.
    ASSERT_EQ(c.rows, 2);
    ASSERT_EQ(c.cols, 4);
    // 1*0 + 2*4 + 3*8 = 32, and in the far corner 4*3 + 5*7 + 6*11 = 113.
    EXPECT_EQ(c(0, 0), 32);
    EXPECT_EQ(c(0, 3), 50);
    EXPECT_EQ(c(1, 0), 68);
    EXPECT_EQ(c(1, 3), 113);
}

// A product needs as many columns on the left as rows on the right, and here 2 meets 3. An index
// equal to the row count is already out of range.
TEST(MatrixTest, DimensionErrors) {
    try {
        (void)(Matrix(3, 2) * Matrix(3, 3));
        ADD_FAILURE() << "no error";
    } catch (const MException& e) {
        EXPECT_STREQ(e.what(), "Wrong dimension of matrix!");
    }
    EXPECT_THROW(Matrix(3, 3)(3, 0), MException);
    EXPECT_THROW(Matrix(-1, 2), MException);
}

TEST(MatrixUtilsTest, ScaledPointsTruncateTowardZero) {
    // 3 units of 1/8192 halved is 1.5 units: truncated to 1, and -1.5 to -1.
    EXPECT_EQ(MatrixUtils::MultiplyScaledPoint(MatrixUtils::Scale(0.5f, -0.5f), {3, 3}).X, 1);
    EXPECT_EQ(MatrixUtils::MultiplyScaledPoint(MatrixUtils::Scale(0.5f, -0.5f), {3, 3}).Y, -1);
    // The offset is in user units while the point is in fixed-point ones: 8192 - 2 * 8192 = -8192.
    const auto moved = MatrixUtils::MultiplyScaledPoint(MatrixUtils::Translate(1, -2), {8192, 8192});
    EXPECT_EQ(moved.X, 16384);
    EXPECT_EQ(moved.Y, -8192);
    // A wild matrix saturates instead of overflowing.
    const auto huge = MatrixUtils::MultiplyScaledPoint(MatrixUtils::Scale(3e38f, 3e38f), {8192, -8192});
    // The product, about 2.5e42, is far beyond 64 bits. Only the sign is checked, which a wrapped
    // result could get wrong.
    EXPECT_GT(huge.X, 0);
    EXPECT_LT(huge.Y, 0);
}

// The first two arguments form the first column, the next two the second, and the last two are the
// translation. The bottom row is fixed at 0 0 1.
TEST(MatrixUtilsTest, TransformLayout) {
    const Matrix m = MatrixUtils::Transform(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(m(0, 0), 1);
    EXPECT_EQ(m(1, 0), 2);
    EXPECT_EQ(m(0, 1), 3);
    EXPECT_EQ(m(1, 1), 4);
    EXPECT_EQ(m(0, 2), 5);
    EXPECT_EQ(m(1, 2), 6);
    EXPECT_EQ(m(2, 2), 1);
    EXPECT_EQ(m(2, 0), 0);
}

}  // namespace
