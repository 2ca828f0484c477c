#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "vector_import/matrix/matrix.h"

namespace Meshform {

enum class TransformCommand : int32_t {
    none = 0,
    matrix = 1,
    translate = 2,
    rotate = 3,
    scale = 4,
    skewx = 5,
    skewy = 6
};

// A matrix kept once computed, on the heap: most elements never compute theirs, and every element
// of a picture carries the slot. Copies copy the matrix.
class CachedMatrix {
public:
    CachedMatrix() = default;
    CachedMatrix(const CachedMatrix& other)
        : matrix(other.matrix ? std::make_unique<Matrix>(*other.matrix) : nullptr) {}
    CachedMatrix(CachedMatrix&&) noexcept = default;
    CachedMatrix& operator=(const CachedMatrix& other) {
        if (this != &other) matrix = other.matrix ? std::make_unique<Matrix>(*other.matrix) : nullptr;
        return *this;
    }
    CachedMatrix& operator=(CachedMatrix&&) noexcept = default;
    CachedMatrix& operator=(Matrix value) {
        if (matrix) {
            *matrix = std::move(value);
        } else {
            matrix = std::make_unique<Matrix>(std::move(value));
        }
        return *this;
    }

    explicit operator bool() const { return matrix != nullptr; }
    const Matrix& operator*() const { return *matrix; }

private:
    std::unique_ptr<Matrix> matrix;
};

// Where an element is placed: its transform list, as written, and the cached product.
class TransformAttributes {
public:
    std::vector<Matrix> transforms;

    static TransformAttributes CreateDefault() { return TransformAttributes(); }

    // Accepts `transform`, `x` and `y`; false for other names; an unreadable value fails the import.
    bool AddAttribute(std::string_view attributeName, std::string_view attributeValue);

    // T1 * T2 * ... * Tn of the list, computed on first use and kept.
    const Matrix& combinedTransform() const;

    // Composes `other` (a child's record) after this one: the child's transform acts first.
    void Gather(const TransformAttributes& other);

    // Appends one matrix per command of an SVG transform list; false on an unknown command or a
    // wrong argument count (the matrices appended before it stay).
    static bool ParseTransform(std::string_view data, std::vector<Matrix>& parsedMatrices);

private:
    mutable CachedMatrix _combinedTransform;
};

}  // namespace Meshform
