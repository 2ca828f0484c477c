#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

// Error of the dense matrix arithmetic.
class MException : public std::runtime_error {
public:
    explicit MException(const std::string& message) : std::runtime_error(message) {}
};

// Dense matrix of doubles, stored row by row. The import only ever uses 3x3 affine matrices, so
// those (and anything smaller) live inline without a heap allocation.
class Matrix {
public:
    int rows = 0;
    int cols = 0;

    Matrix(int iRows, int iCols);

    static Matrix ZeroMatrix(int iRows, int iCols) { return Matrix(iRows, iCols); }
    static Matrix IdentityMatrix(int iRows, int iCols);

    double& operator()(int iRow, int iCol) { return Data()[Index(iRow, iCol)]; }
    double operator()(int iRow, int iCol) const { return Data()[Index(iRow, iCol)]; }

    friend Matrix operator*(const Matrix& m1, const Matrix& m2);

private:
    static constexpr int INLINE_CAPACITY = 9;

    int Index(int iRow, int iCol) const {
        if (iRow < 0 || iRow >= rows || iCol < 0 || iCol >= cols) OutOfRange();
        return iRow * cols + iCol;
    }
    [[noreturn]] static void OutOfRange();
    double* Data() { return large.empty() ? small.data() : large.data(); }
    const double* Data() const { return large.empty() ? small.data() : large.data(); }

    std::array<double, INLINE_CAPACITY> small{};
    std::vector<double> large;
};
