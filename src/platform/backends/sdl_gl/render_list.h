#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/backends/sdl_gl/world_matrices.h"
#include "platform/image/texture.h"
#include "platform/scene/scene.h"

class Camera;
class MeshRenderer;
class SpriteRenderer;

// One vertex as the renderer uploads it: position, colour, texture coordinate and, in a cloud, the
// index of its piece.
struct RenderVertex {
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
    float piece;
};

// What one frame draws, worked out from the scene without OpenGL (so that it can also run, and be
// measured, without a window): the clouds with their pieces' transforms, the meshes drawn on their
// own, the masks and the sprites in drawing order. The vertex lists of what changed are made here too;
// the renderer uploads them and keeps its buffers' names in the same records.
class RenderList {
public:
    // The pieces of one cloud (mesh renderers sharing a batch id), in drawing order.
    struct Cloud {
        std::vector<const MeshRenderer*> pieces;
        // Of the pieces as their vertices were made: an edit, or another mesh in the place, differs.
        std::vector<uint64_t> revisions;
        // The pieces' world matrices, reused every frame (no allocation once the cloud is made): while all
        // of them have the same first three columns, those once and the translations alone.
        bool sharedColumns = true;
        uint64_t linear = 0;
        glm::mat4 columns{1.0f};
        std::vector<glm::vec4> translations;
        std::vector<float> matrices;
        std::vector<RenderVertex> vertices;  // made when the cloud changes, kept until uploaded
        size_t count = 0;                    // pieces seen this frame
        bool changed = true;                 // the vertices are to be made again
        bool toUpload = false;               // they are made and wait for the renderer
        float opacity = 1.0f;                // the first piece's, drawn for all (a cloud fades as one)
        const std::shared_ptr<Texture>* texture = nullptr;
        // The renderer's.
        unsigned vao = 0, vbo = 0, transforms = 0;
        int vertexCount = 0;
        int rows = 0;
        // Of a cloud kept as data: the frame it was last drawn in, and the pieces shown as its vertices were made.
        uint64_t frame = 0;
        uint64_t shown = 0;
    };
    // A mesh drawn on its own.
    struct Single {
        uint64_t revision = 0;
        uint64_t frame = 0;  // last seen
        bool toUpload = false;
        std::vector<RenderVertex> vertices;  // made when the mesh changes, kept until uploaded
        const std::shared_ptr<Texture>* texture = nullptr;
        glm::mat4 world{1.0f};
        float opacity = 1.0f;
        // The renderer's.
        unsigned vao = 0, vbo = 0;
        int vertexCount = 0;
    };
    struct SpriteDraw {
        const SceneObject* object;
        const std::shared_ptr<Sprite>* sprite;
        glm::vec4 color;
        float alphaCutoff;
        const SpriteRenderer* renderer;  // none for a mask
        glm::mat4 world;
    };

    // The frame as the scene stands now (pointers into the scene hold until it changes).
    void Build(Scene& scene);

    uint64_t frame = 0;
    const Camera* camera = nullptr;  // none: nothing to draw
    glm::mat4 cameraWorld{1.0f};
    std::unordered_map<int, std::unique_ptr<Cloud>> clouds;
    // The clouds kept as data (PieceCloud), by their id; one not seen in a frame is no longer drawn
    // (its record is the renderer's to drop).
    std::unordered_map<uint64_t, std::unique_ptr<Cloud>> pieceClouds;
    // By mesh; one not seen in a frame is no longer drawn (its record is the renderer's to drop).
    std::unordered_map<const MeshRenderer*, std::unique_ptr<Single>> singles;
    std::vector<Single*> singleDraws;  // this frame's, in drawing order
    std::vector<SpriteDraw> masks, sprites;

private:
    Cloud& CloudFor(int id);
    void AddSingle(const MeshRenderer& mesh, const glm::mat4& world, float opacity);
    void AddPieceClouds(Scene& scene);

    WorldMatrices worlds;
    Cloud* lastCloud = nullptr;
    int lastCloudId = -1;
};
