#pragma once

#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/backends/sdl_gl/render_list.h"
#include "platform/image/texture.h"
#include "platform/scene/scene.h"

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

    // Into a `width` x `height` area whose bottom-left corner lies at (x, y) of the window.
    void Render(Scene& scene, int width, int height, int x = 0, int y = 0) {
        Prepare(scene);
        Draw(width, height, x, y);
    }
    // The two halves of Render: what the frame draws, worked out from the scene without a call to
    // OpenGL, then the drawing (the scene must not change in between).
    void Prepare(Scene& scene) { list.Build(scene); }
    void Draw(int width, int height, int x = 0, int y = 0);
    // Draw calls made by the last Render.
    int drawCalls = 0;

private:
    unsigned TextureFor(const std::shared_ptr<Texture>& texture);
    // Frees the uploads of textures that are gone (once a frame).
    void ForgetDeadTextures();
    // The steps of Draw, in its order.
    // Records of meshes and clouds kept as data that the last Prepare did not see.
    void DropUnseenSingles();
    void ForgetCloud(RenderList::Cloud& batch);
    void DrawMeshes();
    void UploadSingle(RenderList::Single& single);
    void DrawSingle(RenderList::Single& single);
    void UploadCloud(RenderList::Cloud& batch);
    void DrawCloud(RenderList::Cloud& batch);
    void DrawSprites();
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
