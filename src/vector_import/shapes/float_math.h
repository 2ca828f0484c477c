#pragma once

#include <cmath>

namespace Meshform {

// Single-precision maths done the way the point counts were fixed: each function evaluated in double
// and rounded once to float (glibc's float versions may round differently in the last bit).
struct FloatMath {
    static float Sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
    static float Cos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
    static float Tan(float a) { return static_cast<float>(std::tan(static_cast<double>(a))); }
    static float Acos(float a) { return static_cast<float>(std::acos(static_cast<double>(a))); }
    static float Sqrt(float a) { return static_cast<float>(std::sqrt(static_cast<double>(a))); }

    static constexpr float TWO_PI = 6.2831855f;
};

}  // namespace Meshform
