/*
 * Paints a procedural background into an image of four bytes per pixel. Paint looks the name up in
 * Kinds, lays the caller's palette over that kind's colours and lets the kind's function build a
 * Painting: a shade function for the ground colour at a point, plus ellipses drawn on top. Random
 * numbers are drawn while the Painting is built, not per pixel, so shade depends on position
 * alone. The order of the draws is part of the result: adding, removing or moving one changes what
 * the later draws give for the same seed.
 */
#include "backdrops.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "procedural.h"

namespace Backdrops {

namespace {

using Procedural::Colour;
using Procedural::Mix;

// Its own salt: a backdrop and a scene of one seed do not draw the same numbers.
class Random : public Procedural::Random {
public:
    explicit Random(uint64_t seed) : Procedural::Random(seed, 29) {}
};

// A gentle ridge line: a few sine waves around `base` (y down, 0 to 1).
struct Ridge {
    double base = 0.5, a[3]{}, f[3]{}, p[3]{};
    double At(double x) const {
        double y = base;
        for (int i = 0; i < 3; ++i) y += a[i] * std::sin(x * f[i] + p[i]);
        return y;
    }
};

// Higher waves are faster and lower: wave i gets amplitude / (i + 1) at most and i + 1 times the
// frequency. With draws inside their bounds, the line stays within amplitude * (1 + 1/2 + 1/3),
// about 1.83 amplitudes, of `base`: 0.58 with amplitude 0.05 runs between about 0.488 and 0.672.
Ridge MakeRidge(Random& random, double base, double amplitude) {
    Ridge r;
    r.base = base;
    for (int i = 0; i < 3; ++i) {
        r.a[i] = amplitude / (i + 1) * random.In(0.5, 1.0);
        r.f[i] = random.In(1.5, 4.0) * (i + 1);
        r.p[i] = random.In(0, 6.28);
    }
    return r;
}

// An ellipse laid over the shaded ground: sun, moon, clouds, stars, bubbles.
struct Blob {
    // The centre is in the unit square, but both radii are fractions of the image's width, because
    // Paint scales the vertical distance by h / w. Equal radii thus give a round disc on an image
    // of any shape.
    double x, y, rx, ry;
    Colour colour;
};

struct Painting {
    // Called after the painter has returned, so the painters' lambdas capture colours, ridges and
    // numbers by value; a reference to a local ridge or horizon would dangle.
    std::function<Colour(double x, double y)> shade;  // x, y in [0, 1], y down
    // Drawn in list order, later over earlier, and over the ground, so a ridge does not hide them.
    std::vector<Blob> blobs;
};

// The palette's colour `i`, or the backdrop's own.
struct Palette {
    std::vector<Colour> colours;
    // An index past the end gives the last colour. The list must not be empty, as size() - 1 would
    // wrap round and the limit would be lost; the entries in Kinds have at least three.
    Colour operator[](size_t i) const { return colours[std::min(i, colours.size() - 1)]; }
};

using Colours = std::vector<Colour>;

// A cloud is three overlapping ellipses with the middle one raised. For w = 0.1 the centres lie
// 0.08 apart, less than the radius of 0.1, so they join into one shape. `top` and `bottom` bound
// the centres, not the edges.
void Clouds(Painting& p, Random& random, Colour colour, double top, double bottom, int count) {
    for (int i = 0; i < count; ++i) {
        const double x = random.In(0.05, 0.95), y = random.In(top, bottom), w = random.In(0.08, 0.14);
        for (int k = 0; k < 3; ++k)
            p.blobs.push_back({x + (k - 1) * w * 0.8, y - (k == 1 ? w * 0.35 : 0), w, w * 0.55, colour});
    }
}

void Stars(Painting& p, Random& random, Colour colour, double bottom, int count) {
    for (int i = 0; i < count; ++i) {
        const double r = random.In(0.003, 0.007);
        // The braces evaluate left to right, so x is drawn before y on every compiler; function
        // arguments would not promise that order.
        p.blobs.push_back({random.Unit(), random.In(0, bottom), r, r, colour});
    }
}

Painting Sky(const Palette& c, Random& random) {
    Painting p;
    p.shade = [c](double, double y) { return Mix(c[0], c[1], y); };
    Clouds(p, random, c[2], 0.08, 0.85, 5);
    return p;
}

Painting Hills(const Palette& c, Random& random) {
    Painting p;
    const Ridge far = MakeRidge(random, 0.58, 0.05), near = MakeRidge(random, 0.74, 0.04);
    p.shade = [c, far, near](double x, double y) {
        // The nearer ridge is tested first, so it covers the farther one wherever the two cross.
        if (y > near.At(x)) return Mix(c[3], Mix(c[3], {0, 0, 0}, 0.25), (y - 0.7) * 2.5);
        if (y > far.At(x)) return Mix(c[2], c[3], (y - 0.55) * 1.5);
        return Mix(c[0], c[1], y / 0.6);
    };
    Clouds(p, random, c[4], 0.06, 0.3, 3);
    // Added after the clouds, so the disc lies over a cloud it meets.
    p.blobs.push_back({random.In(0.7, 0.88), random.In(0.1, 0.18), 0.06, 0.06, c[5]});
    return p;
}

Painting Water(const Palette& c, Random& random) {
    Painting p;
    const double horizon = random.In(0.42, 0.5);
    const double phase = random.In(0, 6.28);
    p.shade = [c, horizon, phase](double x, double y) {
        if (y < horizon) return Mix(c[0], c[1], y / horizon);
        // 0 at the horizon and 1 at the bottom edge, wherever the horizon was drawn.
        const double depth = (y - horizon) / (1 - horizon);
        // Ripples: the sine runs through about six cycles (40 / 6.28) down the water, and the
        // inner sine bends them by up to 1.5 radians across it. Above 0.6 is roughly 30% of a
        // cycle, which leaves thin light bands on wider dark ones.
        const double band = std::sin(depth * 40 + std::sin(x * 9 + phase) * 1.5) > 0.6 ? 0.12 : 0.0;
        return Mix(Mix(c[2], c[3], depth), {255, 255, 255}, band);
    };
    Clouds(p, random, c[4], 0.06, horizon - 0.15, 3);
    return p;
}

Painting Underwater(const Palette& c, Random& random) {
    Painting p;
    const Ridge sand = MakeRidge(random, 0.86, 0.03);
    const double ray = random.In(0, 6.28);
    p.shade = [c, sand, ray](double x, double y) {
        if (y > sand.At(x)) return Mix(c[2], Mix(c[2], {0, 0, 0}, 0.2), (y - 0.8) * 4);
        // Light shafts: a shaft follows a constant x - y * 0.35, so it leans to the right as it
        // goes down. The factor 1 - y fades it with depth, and the sand has already returned
        // above, so no shaft falls on it.
        const double light = std::sin((x - y * 0.35) * 18 + ray) > 0.75 ? 0.08 * (1 - y) : 0.0;
        return Mix(Mix(c[0], c[1], y), {255, 255, 255}, light);
    };
    for (int i = 0; i < 9; ++i) {
        const double r = random.In(0.008, 0.02);
        p.blobs.push_back({random.In(0.05, 0.95), random.In(0.05, 0.7), r, r, c[3]});
    }
    return p;
}

Painting Space(const Palette& c, Random& random) {
    Painting p;
    const double cx = random.In(0.2, 0.8), cy = random.In(0.2, 0.8);
    p.shade = [c, cx, cy](double x, double y) {
        // 1 at the centre, falling with the squared distance: 0.5 away it is exp(-1.5), about
        // 0.22, so the glow's colour weighs 45% at the centre and about 10% there.
        const double glow = std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) * 6);
        return Mix(Mix(c[0], c[1], y), c[3], glow * 0.45);
    };
    Stars(p, random, c[2], 1.0, 70);
    return p;
}

Painting Night(const Palette& c, Random& random) {
    Painting p;
    const Ridge hills = MakeRidge(random, 0.78, 0.04);
    p.shade = [c, hills](double x, double y) {
        if (y > hills.At(x)) return c[2];
        return Mix(c[0], c[1], y);
    };
    Stars(p, random, c[3], 0.6, 40);
    // The moon comes after the stars so that it covers those behind it.
    p.blobs.push_back({random.In(0.7, 0.86), random.In(0.1, 0.18), 0.07, 0.07, c[4]});
    return p;
}

// Draws no random numbers, so the seed makes no difference here; the parameter is there to fit
// Kind::make.
Painting Room(const Palette& c, Random&) {
    Painting p;
    p.shade = [c](double x, double y) {
        if (y > 0.72) return Mix(c[2], Mix(c[2], {0, 0, 0}, 0.3), (y - 0.72) * 3);
        if (y > 0.69) return c[3];
        // Eight pairs of stripes: the fraction of x * 8 is below 0.5 in the left half of each
        // pair.
        return std::fmod(x * 8, 1.0) < 0.5 ? c[0] : c[1];
    };
    p.blobs.push_back({0.82, 0.25, 0.09, 0.11, c[4]});  // a window's light on the wall
    return p;
}

Painting Table(const Palette& c, Random&) {
    Painting p;
    p.shade = [c](double x, double y) {
        if (y < 0.55) return Mix(c[0], Mix(c[0], {0, 0, 0}, 0.15), y);
        // Adding column and row alternates the colours both ways: x = 0.3, y = 0.7 is column 2,
        // row 2, an even sum and c[1]; x = 0.4 moves to column 3 and c[2]. Rows count from the
        // table's edge at 0.55, so y - 0.55 is not negative here and the casts round down.
        const bool check = (static_cast<int>(x * 8) + static_cast<int>((y - 0.55) * 14)) % 2 == 0;
        return check ? c[1] : c[2];
    };
    return p;
}

Painting Snow(const Palette& c, Random& random) {
    Painting p;
    const Ridge ground = MakeRidge(random, 0.76, 0.035);
    p.shade = [c, ground](double x, double y) {
        if (y > ground.At(x)) return Mix(c[2], c[3], (y - 0.72) * 3);
        return Mix(c[0], c[1], y);
    };
    for (int i = 0; i < 45; ++i) {
        const double r = random.In(0.004, 0.009);
        // The flakes share the colour at the top of the snowy ground, so replacing c[2] recolours
        // both.
        p.blobs.push_back({random.Unit(), random.In(0, 0.72), r, r, c[2]});
    }
    return p;
}

Painting Desert(const Palette& c, Random& random) {
    Painting p;
    const Ridge far = MakeRidge(random, 0.64, 0.04), near = MakeRidge(random, 0.8, 0.05);
    p.shade = [c, far, near](double x, double y) {
        if (y > near.At(x)) return c[3];
        if (y > far.At(x)) return c[2];
        return Mix(c[0], c[1], y / 0.65);
    };
    p.blobs.push_back({random.In(0.15, 0.3), random.In(0.12, 0.2), 0.07, 0.07, c[4]});
    return p;
}

Painting Road(const Palette& c, Random& random) {
    Painting p;
    p.shade = [c](double x, double y) {
        if (y > 0.7) {
            // Six dashes across the width, each filling the first half of its sixth, in a band
            // 0.02 high. Their colour is fixed, not taken from the palette.
            const bool stripe = y > 0.83 && y < 0.85 && std::fmod(x * 6, 1.0) < 0.5;
            return stripe ? Colour{240, 240, 230} : c[3];
        }
        if (y > 0.6) return c[2];
        return Mix(c[0], c[1], y / 0.6);
    };
    Clouds(p, random, c[4], 0.06, 0.3, 3);
    return p;
}

Painting Sunset(const Palette& c, Random& random) {
    Painting p;
    const double horizon = random.In(0.6, 0.68);
    p.shade = [c, horizon](double, double y) {
        if (y > horizon) return Mix(c[2], c[3], (y - horizon) / (1 - horizon));
        return Mix(c[0], c[1], y / horizon);
    };
    // The centre sits just above the horizon, and blobs go over the ground, so the disc is drawn
    // whole and reaches below that line.
    p.blobs.push_back({random.In(0.3, 0.7), horizon - 0.02, 0.11, 0.11, c[4]});
    return p;
}

// Each backdrop with its own colours, in the order the palette replaces them.
struct Kind {
    const char* name;
    Painting (*make)(const Palette&, Random&);
    Colours colours;
};

// The table is built once, on the first call, and shared by Paint and Names. The position of a
// colour is the index its painter uses, so reordering a list recolours the picture and changes
// what a caller's palette replaces.
const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds{
        {"sky", Sky, Colours{{96, 160, 230}, {200, 228, 250}, {250, 250, 252}}},
        {"hills", Hills,
         Colours{{110, 170, 235}, {205, 230, 250}, {120, 180, 90}, {70, 140, 60}, {250, 250, 252}, {255, 220, 90}}},
        {"water", Water, Colours{{100, 165, 230}, {210, 232, 250}, {40, 130, 190}, {15, 70, 130}, {250, 250, 252}}},
        {"underwater", Underwater, Colours{{40, 160, 200}, {10, 60, 120}, {225, 200, 140}, {170, 220, 240}}},
        {"space", Space, Colours{{8, 10, 35}, {30, 20, 70}, {250, 250, 220}, {90, 60, 160}}},
        {"night", Night, Colours{{10, 20, 60}, {50, 60, 120}, {20, 40, 40}, {250, 250, 210}, {245, 240, 200}}},
        {"room", Room, Colours{{240, 225, 200}, {230, 210, 185}, {160, 110, 70}, {250, 250, 245}, {255, 245, 215}}},
        {"table", Table, Colours{{70, 130, 170}, {220, 70, 70}, {250, 245, 240}}},
        {"snow", Snow, Colours{{120, 160, 210}, {215, 230, 245}, {252, 252, 255}, {200, 215, 235}}},
        {"desert", Desert, Colours{{90, 160, 230}, {240, 215, 170}, {230, 180, 110}, {210, 150, 80}, {255, 235, 150}}},
        {"road", Road, Colours{{100, 165, 235}, {210, 232, 250}, {110, 175, 80}, {80, 82, 90}, {250, 250, 252}}},
        {"sunset", Sunset, Colours{{70, 50, 120}, {250, 150, 90}, {220, 110, 90}, {60, 40, 90}, {255, 220, 130}}},
    };
    return kinds;
}

}  // namespace

bool Paint(const std::string& name, const std::vector<Rgb>& palette, uint64_t seed, Texture& image) {
    const auto it = std::find_if(Kinds().begin(), Kinds().end(), [&](const Kind& k) { return name == k.name; });
    // Also false for an image without area; either way the pixels are left untouched.
    if (it == Kinds().end() || image.width < 1 || image.height < 1) return false;
    Palette colours{it->colours};
    // A short palette leaves the remaining colours as they are, and colours beyond the kind's own
    // are ignored.
    for (size_t i = 0; i < palette.size() && i < colours.colours.size(); ++i)
        colours.colours[i] = {double(palette[i][0]), double(palette[i][1]), double(palette[i][2])};
    Random random(seed);
    const Painting painting = it->make(colours, random);
    // Filling with 255 sets the alpha bytes; the loop below writes only the first three bytes of a
    // pixel. Casting the first factor makes the whole product size_t, so it does not overflow an
    // int.
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, 255);
    const double w = image.width, h = image.height;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Samples at pixel centres: for a width of 4, u is 0.125, 0.375, 0.625 and 0.875, so
            // it never reaches 0 or 1.
            const double u = (x + 0.5) / w, v = (y + 0.5) / h;
            Colour c = painting.shade(u, v);
            for (const Blob& b : painting.blobs) {
                // On a 200 by 100 image a radius of 0.1 spans 20 pixels across, and h / w = 0.5
                // lets it span 0.2 of the height, also 20 pixels.
                const double dx = (u - b.x) / b.rx, dy = (v - b.y) / b.ry * (h / w);
                if (dx * dx + dy * dy <= 1.0) c = b.colour;
            }
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            // Clamped before the cast, as converting a double outside the byte's range is
            // undefined. The fraction is cut off, not rounded.
            p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0, 255.0));
            p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0, 255.0));
            p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0, 255.0));
        }
    }
    return true;
}

// In the order of the table, not sorted.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const Kind& k : Kinds()) names.push_back(k.name);
    return names;
}

}  // namespace Backdrops
