/*
 * Computes an object's world matrix by walking from its root down, with one cached level per
 * depth. A level is reused whole for the same object in the same frame, and in part when only the
 * translation can differ. The linear numbers make that second test cheap: equal numbers mean equal
 * first three columns, so a child need only compare its parent's number.
 */
#include "platform/backends/sdl_gl/world_matrices.h"

#include <cstring>

#include "platform/scene/scene_object.h"

namespace {

template <typename T>
bool SameBits(const T& a, const T& b) {
    // Bitwise, so 0 and -0 differ; such a mismatch costs a recomputation, not a wrong matrix.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

const glm::mat4& WorldMatrices::Of(const SceneObject& object, uint64_t* linear) {
    const SceneObject* chain[DEPTH];
    size_t depth = 0;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        if (depth == DEPTH) {
            // Too deep for the cache. The fresh number matches no other, so no columns are taken
            // as shared.
            deeper = object.localToWorldMatrix();
            if (linear) *linear = nextLinear++;
            return deeper;
        }
        chain[depth++] = o;
    }
    const Level* parent = nullptr;
    for (size_t d = 0; d < depth; ++d) {
        const SceneObject& o = *chain[depth - 1 - d];
        Level& level = levels[d];
        // The same object in the same frame has the same ancestors, so its level still holds.
        if (level.frame != frame || level.object != &o) {
            const uint64_t parentLinear = parent ? parent->linear : 0;
            if (level.linear != 0 && level.parentLinear == parentLinear && SameBits(level.rotation, o.localRotation) &&
                SameBits(level.scale, o.localScale)) {
                // The columns of the last object at this depth; the translation as ComposeAffine makes it.
                const glm::vec3& t = o.localPosition;
                level.world[3] =
                    parent ? parent->world[0] * t.x + parent->world[1] * t.y + parent->world[2] * t.z + parent->world[3]
                           : glm::vec4(t, 1.0f);
            } else {
                const glm::mat4 local = o.localMatrix();
                level.world = parent ? SceneObject::ComposeAffine(parent->world, local) : local;
                // A new number also makes the levels below rebuild, since their parentLinear no
                // longer matches.
                level.linear = nextLinear++;
                level.parentLinear = parentLinear;
                level.rotation = o.localRotation;
                level.scale = o.localScale;
            }
            level.object = &o;
            level.frame = frame;
        }
        parent = &level;
    }
    if (linear) *linear = parent->linear;
    return parent->world;
}
