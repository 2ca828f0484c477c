#pragma once

// Counts heap allocations made through operator new, so a benchmark can show what a frame
// allocates. It replaces the program's operator new: include it in one file of a program only.
#include <cstddef>
#include <cstdlib>
#include <new>

inline size_t allocations = 0;

// GCC sees free() on memory from this operator new once both are inlined and takes it for a
// mismatch; here they are one pair by construction.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
