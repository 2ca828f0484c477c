#include "lowpoly.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "delaunay.h"

namespace {

// Points live on a grid of quarter pixels, so that edge points can sit exactly between pixels.
constexpr int SUB = 4;
// The drawing's longer side in SVG units, the size of the game's other pictures.
constexpr double DRAWING_SIDE = 512.0;

// A small generator of our own: the same seed gives the same picture on every platform.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ull) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

int ColourDistance(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// How much each pixel differs from its four neighbours, and toward which one most.
struct EdgeMap {
    std::vector<float> weight;
    std::vector<int8_t> side;  // 0 none, 1 right, 2 left, 3 down, 4 up
};

EdgeMap FindEdges(const Texture& image) {
    const int w = image.width, h = image.height;
    EdgeMap map;
    map.weight.assign(static_cast<size_t>(w) * h, 0.0f);
    map.side.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = image.Pixel(x, y);
            std::array<int, 4> d{x + 1 < w ? ColourDistance(p, image.Pixel(x + 1, y)) : 0,
                                 x > 0 ? ColourDistance(p, image.Pixel(x - 1, y)) : 0,
                                 y + 1 < h ? ColourDistance(p, image.Pixel(x, y + 1)) : 0,
                                 y > 0 ? ColourDistance(p, image.Pixel(x, y - 1)) : 0};
            const int best = static_cast<int>(std::max_element(d.begin(), d.end()) - d.begin());
            const size_t i = static_cast<size_t>(y) * w + x;
            map.weight[i] = static_cast<float>(d[best]);
            map.side[i] = d[best] > 24 ? static_cast<int8_t>(best + 1) : 0;
        }
    }
    return map;
}

struct Sampler {
    int width, height;  // in grid units
    std::unordered_set<uint64_t> taken;
    std::vector<GridPoint> points;

    bool Put(int x, int y) {
        if (!taken.insert((static_cast<uint64_t>(x) << 32) | static_cast<uint32_t>(y)).second) return false;
        points.push_back({x, y});
        return true;
    }
};

// The border: the four corners and points spread evenly along the sides, `count` in all.
void PlaceBorder(Sampler& s, int count) {
    s.Put(0, 0);
    s.Put(s.width, 0);
    s.Put(s.width, s.height);
    s.Put(0, s.height);
    const int64_t perimeter = 2 * static_cast<int64_t>(s.width + s.height);
    const int between = count - 4;
    for (int i = 0; i < between; ++i) {
        for (int64_t at = perimeter * (2 * i + 1) / (2 * between); at < perimeter; ++at) {
            int x, y;
            if (at < s.width) {
                x = static_cast<int>(at), y = 0;
            } else if (at < s.width + s.height) {
                x = s.width, y = static_cast<int>(at - s.width);
            } else if (at < 2 * s.width + s.height) {
                x = static_cast<int>(s.width - (at - s.width - s.height)), y = s.height;
            } else {
                x = 0, y = static_cast<int>(s.height - (at - 2 * s.width - s.height));
            }
            if (s.Put(x, y)) break;
        }
    }
}

// The mean colour of the pixels whose centres lie in the triangle (the pixel under its centroid
// when none does).
std::array<uint8_t, 3> MeanColour(const Texture& image, const GridPoint& a, const GridPoint& b, const GridPoint& c) {
    const double ax = a.x / double(SUB), ay = a.y / double(SUB), bx = b.x / double(SUB), by = b.y / double(SUB),
                 cx = c.x / double(SUB), cy = c.y / double(SUB);
    const int y0 = std::max(0, static_cast<int>(std::ceil(std::min({ay, by, cy}) - 0.5)));
    const int y1 = std::min(image.height - 1, static_cast<int>(std::floor(std::max({ay, by, cy}) - 0.5)));
    uint64_t sum[3] = {0, 0, 0}, count = 0;
    const std::array<std::array<double, 4>, 3> edges{{{ax, ay, bx, by}, {bx, by, cx, cy}, {cx, cy, ax, ay}}};
    for (int y = y0; y <= y1; ++y) {
        const double sy = y + 0.5;
        double left = 1e30, right = -1e30;
        for (const auto& e : edges) {
            if ((e[1] <= sy && e[3] > sy) || (e[3] <= sy && e[1] > sy)) {
                const double x = e[0] + (sy - e[1]) * (e[2] - e[0]) / (e[3] - e[1]);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (left > right) continue;
        const int x0 = std::max(0, static_cast<int>(std::ceil(left - 0.5)));
        const int x1 = std::min(image.width - 1, static_cast<int>(std::ceil(right - 0.5)) - 1);
        for (int x = x0; x <= x1; ++x) {
            const uint8_t* p = image.Pixel(x, y);
            sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
            ++count;
        }
    }
    if (count == 0) {
        const int x = std::clamp(static_cast<int>((ax + bx + cx) / 3), 0, image.width - 1);
        const int y = std::clamp(static_cast<int>((ay + by + cy) / 3), 0, image.height - 1);
        const uint8_t* p = image.Pixel(x, y);
        return {p[0], p[1], p[2]};
    }
    return {static_cast<uint8_t>((sum[0] + count / 2) / count), static_cast<uint8_t>((sum[1] + count / 2) / count),
            static_cast<uint8_t>((sum[2] + count / 2) / count)};
}

// Shortest text for a coordinate: two decimals at most, no trailing zeros.
void AppendNumber(std::string& out, double value) {
    char text[32];
    const long hundredths = std::lround(value * 100.0);
    int n = std::snprintf(text, sizeof text, "%ld.%02ld", hundredths / 100, hundredths % 100);
    while (n > 0 && text[n - 1] == '0') --n;
    if (n > 0 && text[n - 1] == '.') --n;
    out.append(text, n);
}

// The image and count can make the art; otherwise false, with `error` saying why not.
bool CheckInput(const Texture& image, int triangles, std::string& error) {
    if (triangles < LOWPOLY_MIN_TRIANGLES || triangles > LOWPOLY_MAX_TRIANGLES) {
        error = "the triangle count must be from " + std::to_string(LOWPOLY_MIN_TRIANGLES) + " to " +
                std::to_string(LOWPOLY_MAX_TRIANGLES) + ", not " + std::to_string(triangles);
        return false;
    }
    if (image.width < LOWPOLY_MIN_SIDE || image.height < LOWPOLY_MIN_SIDE) {
        error = "the image is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels; low-poly art needs at least " + std::to_string(LOWPOLY_MIN_SIDE) + " on each side";
        return false;
    }
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    if (pixels * 2 < static_cast<size_t>(triangles)) {
        error = "the image has " + std::to_string(pixels) + " pixels, too few for " + std::to_string(triangles) +
                " triangles (it needs at least half a pixel a triangle)";
        return false;
    }
    for (size_t i = 0; i < pixels; ++i) {
        if (image.pixels[i * 4 + 3] != 255) {
            error = "the image has transparent pixels (the first at " + std::to_string(i % image.width) + ", " +
                    std::to_string(i / image.width) + "); flatten it onto a background first";
            return false;
        }
    }
    return true;
}

// How many points go on the border: about twice the square root of the count, and such that the
// inner points make exactly `triangles` triangles.
int BorderCount(const Texture& image, int triangles) {
    const int perimeterPixels = 2 * (image.width + image.height);
    int border = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(triangles)) * 2.0), 8,
                            std::min(perimeterPixels, triangles / 4));
    if ((triangles - border) % 2 != 0) ++border;
    return border;
}

// The running sum of the squared edge weights, pixel by pixel (the image's outermost pixels weigh
// nothing).
std::vector<double> CumulativeEdgeWeight(const Texture& image, const EdgeMap& edges) {
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    std::vector<double> cumulative(pixels);
    double total = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const int x = static_cast<int>(i % image.width), y = static_cast<int>(i / image.width);
        const bool onBorder = x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1;
        total += onBorder ? 0.0 : static_cast<double>(edges.weight[i]) * edges.weight[i];
        cumulative[i] = total;
    }
    return cumulative;
}

// Edge points take about half the `inner` points, drawn by edge strength (none when the image has
// no edges).
void PlaceEdgePoints(Sampler& s, const Texture& image, int border, int inner, Random& random) {
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    const EdgeMap edges = FindEdges(image);
    const std::vector<double> cumulative = CumulativeEdgeWeight(image, edges);
    const double total = cumulative.back();
    const int edgeShare = total > 0 ? inner / 2 : 0;
    int attempts = 0;
    while (static_cast<int>(s.points.size()) < border + edgeShare && attempts++ < inner * 20) {
        const double r = random.Unit() * total;
        const size_t i = std::min(
            pixels - 1,
            static_cast<size_t>(std::upper_bound(cumulative.begin(), cumulative.end(), r) - cumulative.begin()));
        const int x = static_cast<int>(i % image.width), y = static_cast<int>(i / image.width);
        int gx = x * SUB + SUB / 2, gy = y * SUB + SUB / 2;
        // Between the pixel and its most different neighbour, where the colour changes.
        switch (edges.side[i]) {
            case 1: gx += SUB / 2; break;
            case 2: gx -= SUB / 2; break;
            case 3: gy += SUB / 2; break;
            case 4: gy -= SUB / 2; break;
            default: break;
        }
        s.Put(gx, gy);
    }
}

// The rest spread evenly up to `wanted` points, so that flat areas still break into pieces.
void PlaceEvenPoints(Sampler& s, const Texture& image, int wanted, Random& random) {
    while (static_cast<int>(s.points.size()) < wanted) {
        // Anywhere strictly inside, on the pixel grid, off the border.
        const int x = 1 + random.Below(image.width - 1), y = 1 + random.Below(image.height - 1);
        s.Put(x * SUB + random.Below(SUB), y * SUB + random.Below(SUB));
    }
}

// The drawing: its longer side DRAWING_SIDE units, each triangle a polygon in its mean colour.
// The compact form draws on the point grid itself, so that every corner is a whole number and a
// triangle a short path: a third fewer bytes for the same pieces.
std::string SvgOf(const Texture& image, const std::vector<GridPoint>& points,
                  const std::vector<std::array<int32_t, 3>>& mesh, LowPolyForm form) {
    const bool compact = form == LowPolyForm::Compact;
    const double scale = compact ? 1.0 : DRAWING_SIDE / (std::max(image.width, image.height) * SUB);
    std::string out;
    out.reserve(mesh.size() * 48 + 256);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
    AppendNumber(out, image.width * SUB * scale);
    out += ' ';
    AppendNumber(out, image.height * SUB * scale);
    out += "\">\n";
    for (const auto& t : mesh) {
        const std::array<uint8_t, 3> colour = MeanColour(image, points[t[0]], points[t[1]], points[t[2]]);
        out += compact ? "<path d=\"M" : "<polygon points=\"";
        for (int k = 0; k < 3; ++k) {
            if (k > 0) out += ' ';
            AppendNumber(out, points[t[k]].x * scale);
            out += compact ? ' ' : ',';
            AppendNumber(out, points[t[k]].y * scale);
        }
        char fill[16];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", colour[0], colour[1], colour[2]);
        out += "\" fill=\"";
        out += fill;
        out += "\"/>\n";
    }
    out += "</svg>\n";
    return out;
}

}  // namespace

std::string MakeLowPoly(const Texture& image, int triangles, uint64_t seed, std::string& error, LowPolyForm form) {
    if (!CheckInput(image, triangles, error)) return {};

    Sampler s{image.width * SUB, image.height * SUB, {}, {}};
    // A triangulation of n points with h on the hull has 2n - 2 - h triangles; the hull is the
    // border, so `border` + 2 * `inner` - 2 = triangles.
    const int border = BorderCount(image, triangles);
    PlaceBorder(s, border);
    if (static_cast<int>(s.points.size()) != border) {
        error = "the image is too narrow for " + std::to_string(triangles) + " triangles";
        return {};
    }
    const int inner = (triangles - border + 2) / 2;

    Random random(seed);
    const int wanted = static_cast<int>(s.points.size()) + inner;
    PlaceEdgePoints(s, image, border, inner, random);
    PlaceEvenPoints(s, image, wanted, random);

    const std::vector<std::array<int32_t, 3>> mesh = Triangulate(s.points);
    if (static_cast<int>(mesh.size()) != triangles) {
        error = "internal: the triangulation has " + std::to_string(mesh.size()) + " triangles, not " +
                std::to_string(triangles);
        return {};
    }
    return SvgOf(image, s.points, mesh, form);
}
