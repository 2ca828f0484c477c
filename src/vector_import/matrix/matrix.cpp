/*
 * Builds dense row-major matrices and multiplies them, throwing MException on a negative
 * dimension, an index out of range or factors whose inner sizes differ.
 */
#include "vector_import/matrix/matrix.h"

#include <algorithm>

Matrix::Matrix(int iRows, int iCols) : rows(iRows), cols(iCols) {
    if (iRows < 0 || iCols < 0) {
        throw MException("Wrong dimension of matrix!");
    }
    // Multiplied in 64 bits because two large ints can overflow 32. A 3x3 matrix has 9 entries and
    // stays in the zeroed inline array; a 4x4 has 16 and fills `large`, whose emptiness tells
    // Data() which storage to use.
    const long long count = static_cast<long long>(iRows) * iCols;
    if (count > INLINE_CAPACITY) {
        large.assign(static_cast<size_t>(count), 0.0);
    }
}

Matrix Matrix::IdentityMatrix(int iRows, int iCols) {
    Matrix m(iRows, iCols);
    for (int i = 0; i < std::min(iRows, iCols); ++i) {
        m(i, i) = 1.0;
    }
    return m;
}

void Matrix::OutOfRange() { throw MException("Matrix index out of range!"); }

Matrix operator*(const Matrix& m1, const Matrix& m2) {
    if (m1.cols != m2.rows) {
        throw MException("Wrong dimension of matrix!");
    }
    Matrix result(m1.rows, m2.cols);
    const double* a = m1.Data();
    const double* b = m2.Data();
    double* c = result.Data();
    // Summed in k order, one product at a time, so results match to the last bit everywhere.
    for (int i = 0; i < m1.rows; ++i) {
        for (int j = 0; j < m2.cols; ++j) {
            double sum = 0.0;
            for (int k = 0; k < m1.cols; ++k) {
                sum = sum + a[i * m1.cols + k] * b[k * m2.cols + j];
            }
            c[i * m2.cols + j] = sum;
        }
    }
    return result;
}
