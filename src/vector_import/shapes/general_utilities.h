#pragma once

#include <glm/vec2.hpp>

class GeneralUtilities {
public:
    // Signed angle from u to v in radians; not a number when either has zero length.
    static float AngleBetweenVectors(glm::vec2 u, glm::vec2 v);
};
