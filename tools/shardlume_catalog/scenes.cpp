/*
 * Draws small procedural scenes pixel by pixel. RenderScene looks the name up in the Scenes table,
 * seeds a Random and calls the scene's maker, which makes all its random draws at once and returns
 * a Shader holding copies of the results. That shader is then asked for the colour of each pixel
 * and draws no more random numbers, so its answer depends on the position alone. Adding or
 * reordering draws in a maker changes the picture that a seed gives.
 */
#include "scenes.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "procedural.h"

namespace {

using Procedural::Colour;
using Procedural::Mix;
using Procedural::Random;

// A smooth ridge line from a few sine waves.
struct Ridge {
    double base, a[3], f[3], p[3];
    double At(double x) const {
        double y = base;
        for (int i = 0; i < 3; ++i) y += a[i] * std::sin(x * f[i] + p[i]);
        return y;
    }
};

// Each further wave is lower and quicker than the one before. With amplitude 0.08 the three
// heights are at most 0.08, 0.04 and 0.027, so the line stays within 0.147 of `base`.
Ridge MakeRidge(Random& random, double base, double amplitude) {
    Ridge r{base, {}, {}, {}};
    for (int i = 0; i < 3; ++i) {
        r.a[i] = amplitude / (i + 1) * random.In(0.5, 1.0);
        r.f[i] = random.In(2.0, 5.0) * (i + 1);
        r.p[i] = random.In(0, 6.28);
    }
    return r;
}

using Shader = std::function<Colour(double x, double y)>;  // x, y in [0, 1], y down

Shader Mountains(Random& random) {
    const Colour skyTop = random.Hue(0.5, 0.9), skyLow = random.Hue(0.4, 1.0);
    const Colour land = random.Hue(0.6, 0.5);
    std::vector<Ridge> ridges;
    for (int i = 0; i < 4; ++i) ridges.push_back(MakeRidge(random, 0.35 + 0.15 * i, 0.08));
    const double sunX = random.In(0.2, 0.8), sunY = random.In(0.15, 0.3), sunR = random.In(0.05, 0.1);
    return [=](double x, double y) {
        // Ridges are stored from far to near, with bases from 0.35 down the picture to 0.8, so the
        // search starts at the nearest. Haze grows with distance: the nearest land takes 10% of
        // the low sky colour, the farthest 55%.
        for (int i = static_cast<int>(ridges.size()) - 1; i >= 0; --i) {
            bool front = true;
            for (int j = i + 1; j < static_cast<int>(ridges.size()); ++j) front = front && y <= ridges[j].At(x);
            if (front && y > ridges[i].At(x)) return Mix(land, skyLow, 0.55 - 0.15 * i);
        }
        if (std::hypot(x - sunX, y - sunY) < sunR) return Colour{255, 240, 190};
        return Mix(skyTop, skyLow, y / 0.6);
    };
}

Shader Sea(Random& random) {
    const Colour sky = random.Hue(0.3, 1.0), water = random.Hue(0.7, 0.7), foam{235, 240, 245};
    const double horizon = random.In(0.35, 0.5), f = random.In(20, 40);
    const Colour sun = random.Hue(0.6, 1.0);
    const double sunX = random.In(0.2, 0.8);
    return [=](double x, double y) {
        if (y < horizon) {
            // The sun is centred on the horizon, and only its upper half shows because this branch
            // covers the sky alone.
            if (std::hypot(x - sunX, y - horizon) < 0.12) return sun;
            return Mix(sky, Colour{255, 255, 255}, y / horizon * 0.6);
        }
        const double depth = (y - horizon) / (1 - horizon);
        const double wave = std::sin(x * f + std::sin(y * 30) * 2 + y * 90);
        // The foam threshold falls from 0.93 at the horizon to 0.83 at the bottom edge, so foam
        // gets broader towards the viewer.
        if (wave > 0.93 - depth * 0.1) return foam;
        // Near the horizon a negative wave can push the share below 0; Mix clamps it.
        return Mix(water, Colour{10, 30, 60}, depth * 0.7 + wave * 0.05);
    };
}

Shader Rings(Random& random) {
    std::vector<Colour> palette;
    for (int i = 0; i < 5; ++i) palette.push_back(random.Hue(random.In(0.4, 0.9), random.In(0.6, 1.0)));
    const double cx = random.In(0.3, 0.7), cy = random.In(0.3, 0.7), step = random.In(0.05, 0.09);
    return [=](double x, double y) {
        // The sine gives each ring six lobes. Near the centre d can drop to about -0.02, but as
        // step is at least 0.05 the quotient stays above -1 and truncates to ring 0.
        const double d = std::hypot(x - cx, y - cy) + 0.02 * std::sin(std::atan2(y - cy, x - cx) * 6);
        return palette[static_cast<size_t>(d / step) % palette.size()];
    };
}

Shader Mosaic(Random& random) {
    struct Seed {
        double x, y;
        Colour c;
    };
    std::vector<Seed> seeds;
    const Colour a = random.Hue(0.7, 0.9), b = random.Hue(0.7, 0.9);
    for (int i = 0; i < 24; ++i) {
        const double x = random.Unit(), y = random.Unit();
        seeds.push_back({x, y, Mix(a, b, random.Unit())});
    }
    // Each point takes the colour of its nearest seed, which gives straight-edged cells; on a tie
    // the earlier seed wins.
    return [=](double x, double y) {
        size_t best = 0;
        double bestD = 1e9;
        for (size_t i = 0; i < seeds.size(); ++i) {
            const double d = std::hypot(x - seeds[i].x, y - seeds[i].y);
            if (d < bestD) bestD = d, best = i;
        }
        return seeds[best].c;
    };
}

Shader City(Random& random) {
    const Colour skyTop = random.Hue(0.6, 0.4), skyLow = random.Hue(0.5, 0.9), wall = random.Hue(0.3, 0.3);
    const Colour lit{250, 220, 120};
    struct Tower {
        double left, right, top;
    };
    std::vector<Tower> towers;
    // Starts left of the picture and moves on by less than a tower's width, so neighbours overlap
    // and no sky shows between them at the bottom.
    for (double x = -0.02; x < 1.0;) {
        const double w = random.In(0.05, 0.12);
        towers.push_back({x, x + w, random.In(0.3, 0.75)});
        x += w * random.In(0.7, 1.0);
    }
    return [=](double x, double y) {
        // Later towers stand in front, so the search runs backwards; testing before the decrement
        // keeps the unsigned index from wrapping.
        for (size_t i = towers.size(); i-- > 0;) {
            const Tower& t = towers[i];
            if (x >= t.left && x < t.right && y > t.top) {
                // The first two tests cut a window grid measured from the tower's own corner. The
                // third lights some cells by their place in the picture: column 10, row 20 gives
                // 130, remainder 0, lit; column 11 gives 137, remainder 2, dark.
                const bool window = std::fmod((x - t.left) * 60, 1.0) < 0.5 && std::fmod((y - t.top) * 50, 1.0) < 0.5 &&
                                    std::fmod(std::floor(x * 60) * 7 + std::floor(y * 50) * 3, 5.0) < 2.0;
                return window ? lit : Mix(wall, Colour{0, 0, 0}, 0.1 * (i % 4));
            }
        }
        return Mix(skyTop, skyLow, y);
    };
}

Shader Balloons(Random& random) {
    struct Balloon {
        double x, y, r;
        Colour c;
    };
    std::vector<Balloon> balloons;
    for (int i = 0; i < 9; ++i) {
        balloons.push_back({random.In(0.1, 0.9), random.In(0.1, 0.8), random.In(0.04, 0.1), random.Hue(0.8, 1.0)});
    }
    const Colour sky = random.Hue(0.35, 1.0), ground = random.Hue(0.6, 0.6);
    return [=](double x, double y) {
        // The first balloon that covers the point wins, and balloons come before the ground, so a
        // low one hides it. They are 1.2 times as tall as wide, with a paler patch at the upper
        // left.
        for (const Balloon& b : balloons) {
            const double dx = (x - b.x) / b.r, dy = (y - b.y) / (b.r * 1.2);
            if (dx * dx + dy * dy < 1) return dx < -0.3 && dy < -0.3 ? Mix(b.c, Colour{255, 255, 255}, 0.4) : b.c;
        }
        if (y > 0.88 + 0.02 * std::sin(x * 12)) return ground;
        return Mix(sky, Colour{255, 255, 255}, y * 0.7);
    };
}

// The one list of scenes: an entry here is enough for both SceneNames and RenderScene to know it.
const std::vector<std::pair<std::string, Shader (*)(Random&)>>& Scenes() {
    static const std::vector<std::pair<std::string, Shader (*)(Random&)>> scenes{
        {"mountains", Mountains}, {"sea", Sea},   {"rings", Rings},
        {"mosaic", Mosaic},       {"city", City}, {"balloons", Balloons}};
    return scenes;
}

}  // namespace

std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (const auto& [name, make] : Scenes()) names.push_back(name);
    return names;
}

// An unknown name returns false with `out` untouched.
bool RenderScene(const std::string& name, int width, int height, uint64_t seed, Texture& out) {
    for (const auto& [sceneName, make] : Scenes()) {
        if (sceneName != name) continue;
        Random random(seed);
        const Shader shade = make(random);
        out.width = width;
        out.height = height;
        // Filling with 255 makes every pixel opaque; the loop below writes only the three colour
        // bytes.
        out.pixels.assign(static_cast<size_t>(width) * height * 4, 255);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Samples pixel centres: a width of 4 gives x = 0.125, 0.375, 0.625 and 0.875,
                // never 0 or 1.
                const Colour c = shade((x + 0.5) / width, (y + 0.5) / height);
                uint8_t* p = &out.pixels[(static_cast<size_t>(y) * width + x) * 4];
                // Clamped first, because converting a double outside the range of uint8_t is
                // undefined.
                p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0, 255.0));
                p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0, 255.0));
                p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0, 255.0));
            }
        }
        return true;
    }
    return false;
}
