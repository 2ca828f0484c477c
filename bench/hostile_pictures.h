#pragma once

#include <cmath>
#include <cstdio>
#include <string>

// A doubling chain of `use`: group a1 uses a0 twice, a2 uses a1 twice, and so on, so that drawing
// a<levels> visits `leaf` (which must have the id a0) 2^levels times. `extra` goes on the second use
// of every level (a transform there makes every visit differ).
inline std::string DoublingUse(const std::string& leaf, int levels, const std::string& extra = "") {
    std::string svg = leaf;
    for (int i = 1; i <= levels; ++i) {
        const std::string below = "#a" + std::to_string(i - 1);
        svg += "<g id='a" + std::to_string(i) + "'><use xlink:href='" + below + "'/><use xlink:href='" + below + "'" +
               extra + "/></g>";
    }
    return svg;
}

// `count` empty groups, each its own layer: 4 bytes a group, so 500,000 make 2 MB. `inDefs` puts them
// in a defs (never drawn) with one triangle after it, so that the picture builds.
inline std::string EmptyGroups(int count, bool inDefs = false) {
    std::string svg = inDefs ? "<svg><defs>" : "<svg>";
    svg.reserve(svg.size() + 4 * static_cast<size_t>(count) + 64);
    for (int i = 0; i < count; ++i) svg += "<g/>";
    return svg + (inDefs ? "</defs><polygon points='0,0 1,0 0,1'/></svg>" : "</svg>");
}

// A polygon of `corners` corners taking turns on two lines 9 units apart, each `step` columns (mod
// `width`) on from the last: its long sides cross hundreds of others. 1,400 corners fill 9 KB.
inline std::string CrossingZigZag(const std::string& fillRule, int corners = 1400, int step = 17, int width = 2000) {
    std::string points;
    for (int i = 0; i < corners; ++i) points += std::to_string(i * step % width) + (i % 2 ? ",9 " : ",0 ");
    return "<polygon fill-rule='" + fillRule + "' points='" + points + "'/>";
}

// A star of `corners` corners, 100 and 90 units from its centre in turn, each `step` / `corners`
// of a turn on from the last: every side crosses a good part of the others.
inline std::string CrossingStar(const std::string& fillRule, int corners = 1400, int step = 17) {
    std::string points;
    char number[32];
    for (int i = 0; i < corners; ++i) {
        const double r = i % 2 ? 90 : 100, a = 2 * M_PI * i * step / corners;
        std::snprintf(number, sizeof number, "%.3f,%.3f ", 100 + r * std::cos(a), 100 + r * std::sin(a));
        points += number;
    }
    return "<polygon fill-rule='" + fillRule + "' points='" + points + "'/>";
}
