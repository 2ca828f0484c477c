#pragma once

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
