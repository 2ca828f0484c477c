#pragma once

#include <cstddef>
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class SceneObject;

// World matrices for one frame, equal to localToWorldMatrix. What was worked out for the last object at
// each depth of the hierarchy is kept: its matrix, for the objects below it, and its rotation-and-scale
// columns, for the next object at that depth under the same parent columns with the same local rotation
// and scale. The holders of a cloud all face the camera the same way, so most of them, and their pieces,
// cost only their translation.
class WorldMatrices {
public:
    // What was known of the objects' places is forgotten: the scene may have changed since.
    void BeginFrame() { ++frame; }
    // Valid until the next call. `linear`, if given, receives a number that is the same for two matrices
    // exactly when their first three columns are known to be the same.
    const glm::mat4& Of(const SceneObject& object, uint64_t* linear = nullptr);

private:
    struct Level {
        const SceneObject* object = nullptr;
        uint64_t frame = 0;
        uint64_t linear = 0;  // names the first three columns of `world`; 0: none yet
        uint64_t parentLinear = 0;
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1, 1, 1};
        glm::mat4 world{1.0f};
    };
    static constexpr size_t DEPTH = 32;
    Level levels[DEPTH];
    glm::mat4 deeper{1.0f};  // of an object below DEPTH levels, worked out as the scene does
    uint64_t frame = 0, nextLinear = 1;
};
