/*
 * Colour blending and a repeatable number generator for drawing pictures from a seed. In and Hue
 * both draw through Unit, which advances the one state, so the order of calls decides every later
 * value.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// What the procedural pictures share: colours in 0-255 floating point, and a small seeded random.
namespace Procedural {

struct Colour {
    double r, g, b;
};

inline Colour Mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

class Random {
public:
    // `salt` keeps two users of one seed apart.
    explicit Random(uint64_t seed, uint64_t salt = 17) : state_(seed * 0x9E3779B97F4A7C15ull + salt) {}
    // The top 53 bits of the mixed state, scaled by 2^-53: at least 0 and always below 1.
    double Unit() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<double>((z ^ (z >> 31)) >> 11) * (1.0 / 9007199254740992.0);
    }
    double In(double low, double high) { return low + (high - low) * Unit(); }
    // HSV to RGB with a random hue. A draw of 0.25 with saturation 0.5 and value 0.8 gives sector
    // 1 and (153, 204, 102).
    Colour Hue(double saturation, double value) {
        const double h = Unit() * 6.0, c = value * saturation, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
        const int sector = static_cast<int>(h) % 6;
        const Colour table[6] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
        const double m = value - c;
        return {(table[sector].r + m) * 255, (table[sector].g + m) * 255, (table[sector].b + m) * 255};
    }

private:
    uint64_t state_;
};

}  // namespace Procedural
