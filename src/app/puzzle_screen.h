#pragma once

#include <string>
#include <vector>

// The puzzle-only screen of this build: one picture's cloud, solved by turning it; after the
// reveal a tap or a key opens the next picture of the list.
struct PuzzleScreen {
    static inline std::vector<std::string> pictures;  // SVG files
    static inline size_t current = 0;
    static inline int tutorialIndex = -1;  // >= 0: the tutorial's fixed start instead of a random one

    static void Build();
};
