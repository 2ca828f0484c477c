#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/image/texture.h"
#include "platform/scene/scene.h"

// Draws the scene with the main camera: meshes (per-vertex colour, one texture channel,
// depth-tested), sprite renderers (tinted quads) cut by sprite masks through the stencil buffer,
// and each cloud of pieces (mesh renderers sharing a batch id) in one draw call: one vertex buffer
// made when the cloud first shows, the pieces' transforms uploaded once a frame.
class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void Render(Scene& scene, int width, int height);
    // Draw calls made by the last Render.
    int drawCalls = 0;

private:
    struct Batch;
    struct GpuTexture;
    unsigned TextureFor(const std::shared_ptr<Texture>& texture);
    // Frees the uploads of textures that are gone (once a frame).
    void ForgetDeadTextures();

    unsigned program = 0;
    struct {
        int viewProjection = -1, model = -1, cloud = -1, tint = -1, alphaCutoff = -1;
    } uniforms;
    unsigned quad = 0, quadVao = 0, singleVao = 0, singleVbo = 0;
    unsigned whiteTexture = 0;
    std::unordered_map<int, std::unique_ptr<Batch>> batches;
    std::unordered_map<const Texture*, std::pair<std::weak_ptr<Texture>, unsigned>> textures;
    std::unordered_map<int, int> piecesSeen;
    std::vector<class SpriteRenderer*> sprites;
};
