#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace Meshform {

// A list whose first N elements live inside it; more go to the heap. A puzzle piece's mesh holds three
// vertices, indices, colours and texture coordinates, so the pieces of a picture need no allocation
// of their own. It reads like a std::vector and converts to one, so callers that copy a piece into
// their own arrays (`renderer->vertices = mesh.vertices`) keep working unchanged.
template <typename T, size_t N>
class SmallArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_default_constructible_v<T>,
                  "elements are moved with memcpy");

public:
    using value_type = T;
    using size_type = size_t;
    using iterator = T*;
    using const_iterator = const T*;

    SmallArray() = default;
    SmallArray(std::initializer_list<T> values) { Assign(values.begin(), values.size()); }
    SmallArray(const std::vector<T>& values) { Assign(values.data(), values.size()); }
    SmallArray(const SmallArray& other) { Assign(other.data(), other.size()); }
    SmallArray(SmallArray&& other) noexcept { Take(other); }
    ~SmallArray() { delete[] heap; }

    SmallArray& operator=(const SmallArray& other) {
        if (this != &other) Assign(other.data(), other.size());
        return *this;
    }
    SmallArray& operator=(SmallArray&& other) noexcept {
        if (this != &other) {
            delete[] heap;
            heap = nullptr;
            Take(other);
        }
        return *this;
    }
    SmallArray& operator=(std::initializer_list<T> values) {
        Assign(values.begin(), values.size());
        return *this;
    }

    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

    T* data() { return heap ? heap : items; }
    const T* data() const { return heap ? heap : items; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    size_t capacity() const { return heap ? heapCapacity : N; }

    T* begin() { return data(); }
    T* end() { return data() + count; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + count; }

    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& at(size_t i) { return i < count ? data()[i] : OutOfRange(); }
    const T& at(size_t i) const { return i < count ? data()[i] : OutOfRange(); }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[count - 1]; }
    const T& back() const { return data()[count - 1]; }

    void clear() { count = 0; }
    void reserve(size_t wanted) {
        if (wanted <= capacity()) return;
        T* grown = new T[wanted];
        if (count) std::memcpy(grown, data(), count * sizeof(T));
        delete[] heap;
        heap = grown;
        heapCapacity = wanted;
    }
    void push_back(const T& value) {
        if (count == capacity()) {
            const T copy = value;  // `value` may live in this array
            reserve(std::max<size_t>(2 * capacity(), N + 1));
            data()[count++] = copy;
            return;
        }
        data()[count++] = value;
    }
    void resize(size_t wanted) {
        reserve(wanted);
        for (size_t i = count; i < wanted; ++i) data()[i] = T{};
        count = wanted;
    }

    friend bool operator==(const SmallArray& a, const SmallArray& b) { return Equal(a, b.data(), b.size()); }
    friend bool operator==(const SmallArray& a, const std::vector<T>& b) { return Equal(a, b.data(), b.size()); }

private:
    [[noreturn]] static T& OutOfRange() { throw std::out_of_range("SmallArray::at"); }

    static bool Equal(const SmallArray& a, const T* b, size_t size) {
        return a.size() == size && std::equal(a.begin(), a.end(), b);
    }

    void Assign(const T* values, size_t size) {
        count = 0;
        reserve(size);
        T* to = data();
        for (size_t i = 0; i < size; ++i) to[i] = values[i];  // a call to memcpy costs more than three copies
        count = size;
    }

    void Take(SmallArray& other) {
        count = other.count;
        if (other.heap) {
            heap = other.heap;
            heapCapacity = other.heapCapacity;
            other.heap = nullptr;
        } else if (count) {
            std::memcpy(items, other.items, count * sizeof(T));
        }
        other.count = 0;
    }

    T items[N];  // only the first `count` hold values
    T* heap = nullptr;
    uint32_t count = 0;
    uint32_t heapCapacity = 0;
};

}  // namespace Meshform
