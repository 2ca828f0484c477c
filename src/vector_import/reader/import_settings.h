#pragma once

#include <glm/vec2.hpp>

// Settings of one import. The editor-only source asset of the original workflow has no run-time
// meaning and is left out.
class ImportSettings {
public:
    bool splitMeshesByLayers = false;
    bool _splitCollidersByLayers = false;
    float scale = 0.0075f;
    int maxSubdivisonDepth = 8;
    // The float just below one third, not the nearest float to it: point counts depend on it.
    float minSubdivisionDistanceDelta = 0.3333333f;
    glm::vec2 pivot{0.5f, 0.5f};

    bool SplitCollidersByLayers() const { return _splitCollidersByLayers && splitMeshesByLayers; }
};
