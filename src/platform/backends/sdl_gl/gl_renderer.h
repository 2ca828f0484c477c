#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include "platform/image/texture.h"
#include "platform/scene/scene.h"

class Camera;
class MeshRenderer;
class SpriteMask;
class SpriteRenderer;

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
    // By mesh; one not seen in a frame is no longer drawn (its record is the renderer's to drop).
    std::unordered_map<const MeshRenderer*, std::unique_ptr<Single>> singles;
    std::vector<Single*> singleDraws;  // this frame's, in drawing order
    std::vector<SpriteDraw> masks, sprites;

private:
    Cloud& CloudFor(int id);
    void AddSingle(const MeshRenderer& mesh, const glm::mat4& world, float opacity);

    WorldMatrices worlds;
    Cloud* lastCloud = nullptr;
    int lastCloudId = -1;
};

// Draws the scene with the main camera: meshes (per-vertex colour, one texture channel,
// depth-tested), sprite renderers (tinted quads) cut by sprite masks through the stencil buffer,
// and each cloud of pieces (mesh renderers sharing a batch id) in one draw call: one vertex buffer
// made when the cloud first shows (and again when one of its meshes changes), the pieces' transforms
// uploaded once a frame. Meshes drawn on their own keep their vertex buffer while they are unchanged.
class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void Render(Scene& scene, int width, int height) {
        Prepare(scene);
        Draw(width, height);
    }
    // The two halves of Render: what the frame draws, worked out from the scene without a call to
    // OpenGL, then the drawing (the scene must not change in between).
    void Prepare(Scene& scene) { list.Build(scene); }
    void Draw(int width, int height);
    // Draw calls made by the last Render.
    int drawCalls = 0;

private:
    unsigned TextureFor(const std::shared_ptr<Texture>& texture);
    // Frees the uploads of textures that are gone (once a frame).
    void ForgetDeadTextures();
    void DrawSprite(const RenderList::SpriteDraw& draw);

    unsigned program = 0;
    struct {
        int viewProjection = -1, model = -1, cloud = -1, sharedColumns = -1, cloudColumns = -1, tint = -1,
            alphaCutoff = -1;
    } uniforms;
    unsigned quad = 0, quadVao = 0;
    unsigned whiteTexture = 0;
    std::unordered_map<const Texture*, std::pair<std::weak_ptr<Texture>, unsigned>> textures;
    RenderList list;
};
