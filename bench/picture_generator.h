/*
 * Builds SVG text by drawing every grid corner first and then walking the cells row by row, two
 * triangles to a cell, with colours drawn from the same seeded generator as the corners.
 */
#pragma once

#include <cstdio>
#include <random>
#include <string>

// A low-poly picture like the ones the game plays: a jittered grid split into triangles, one
// <polygon> per triangle with its own flat colour, inside one group.
inline std::string MakeLowPolyPicture(int triangles, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-3.0f, 3.0f);
    std::uniform_int_distribution<int> channel(0, 255);
    const int columns = 120;
    // Both divisions round up: 22000 triangles need 11000 cells and 92 rows, 920 units of the
    // viewBox's 1000.
    const int cells = (triangles + 1) / 2;
    const int rows = (cells + columns - 1) / columns;
    std::vector<float> xs((columns + 1) * (rows + 1)), ys(xs.size());
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            // Border corners stay put, which keeps the outline a straight rectangle; inner ones
            // move at most 3 of the 10 units between neighbours.
            const bool edge = r == 0 || c == 0 || r == rows || c == columns;
            xs[r * (columns + 1) + c] = c * 10.0f + (edge ? 0 : jitter(random));
            ys[r * (columns + 1) + c] = r * 10.0f + (edge ? 0 : jitter(random));
        }
    }
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1200 1000'><g>\n";
    char buffer[160];
    int made = 0;
    for (int cell = 0; cell < cells && made < triangles; ++cell) {
        const int r = cell / columns, c = cell % columns;
        // A row has 121 corners for its 120 cells: cell 121 (r = 1, c = 1) gets a = 122, b = 123,
        // d = 243, e = 244.
        const int a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
        const int corners[2][3] = {{a, b, e}, {a, e, d}};
        for (const auto& t : corners) {
            // An odd count ends here, after the first half of the last cell.
            if (made++ == triangles) break;
            std::snprintf(buffer, sizeof buffer,
                          "<polygon points=\"%.2f,%.2f %.2f,%.2f %.2f,%.2f\" fill=\"#%02x%02x%02x\"/>\n", xs[t[0]],
                          ys[t[0]], xs[t[1]], ys[t[1]], xs[t[2]], ys[t[2]], channel(random), channel(random),
                          channel(random));
            svg += buffer;
        }
    }
    return svg + "</g></svg>\n";
}
