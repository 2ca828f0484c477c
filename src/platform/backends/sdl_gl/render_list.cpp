/*
 * Works out a frame's drawing as plain data, without OpenGL. Build resets the per-frame lists,
 * then sorts enabled meshes into singles, drawn on their own, and clouds, drawn together by batch
 * id; piece clouds, masks and sprites are gathered separately. Vertices are rebuilt and flagged
 * toUpload only when the recorded meshes changed, while transforms are gathered each frame. The
 * result holds pointers into the scene, so it is valid only until the scene changes.
 */
#include "platform/backends/sdl_gl/render_list.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "platform/scene/components.h"
#include "platform/scene/piece_cloud.h"

namespace {

using Vertex = RenderVertex;

// Writes one full vertex per index, as the draw calls use no index buffer. Each vertex carries its
// piece number, by which the shader finds the transform.
void AppendMesh(const MeshRenderer& mesh, float piece, std::vector<Vertex>& out) {
    for (int index : mesh.triangles) {
        if (index < 0 || static_cast<size_t>(index) >= mesh.vertices.size()) continue;
        const glm::vec3& p = mesh.vertices[index];
        const MeshRenderer::Rgba8 c =
            static_cast<size_t>(index) < mesh.colors.size() ? mesh.colors[index] : MeshRenderer::Rgba8{};
        const glm::vec2 t = static_cast<size_t>(index) < mesh.uv.size() ? mesh.uv[index] : glm::vec2(0);
        out.push_back(Vertex{p.x, p.y, p.z, c.r, c.g, c.b, c.a, t.x, t.y, piece});
    }
}

}  // namespace

// The clouds are held by pointer, so lastCloud stays valid when more are added. Remembering the
// last one spares Build a lookup for runs of meshes with the same batch.
RenderList::Cloud& RenderList::CloudFor(int id) {
    std::unique_ptr<Cloud>& cloud = clouds[id];
    if (!cloud) cloud = std::make_unique<Cloud>();
    lastCloud = cloud.get();
    lastCloudId = id;
    return *cloud;
}

void RenderList::AddSingle(const MeshRenderer& mesh, const glm::mat4& world, float opacity) {
    std::unique_ptr<Single>& single = singles[&mesh];
    if (!single) single = std::make_unique<Single>();
    if (single->revision != mesh.revision()) {
        single->vertices.clear();
        AppendMesh(mesh, 0, single->vertices);
        single->revision = mesh.revision();
        single->toUpload = true;
    }
    single->frame = frame;
    single->texture = &mesh.texture;
    single->world = world;
    single->opacity = opacity;
    singleDraws.push_back(single.get());
}

void RenderList::AddPieceClouds(Scene& scene) {
    for (PieceCloud* piece : scene.Clouds()) {
        SceneObject& root = *piece->root();
        if (!piece->enabled || root.destroyed() || !root.activeInHierarchy()) continue;
        std::unique_ptr<Cloud>& record = pieceClouds[piece->id()];
        if (!record) record = std::make_unique<Cloud>();
        Cloud& cloud = *record;
        const PieceCloud::Frame* shown = piece->Prepare(worlds.Of(root), cloud.translations, cloud.matrices);
        // Without a stamp for this frame, the renderer's DropUnseenSingles frees the record.
        if (!shown) continue;
        cloud.frame = frame;
        cloud.count = shown->meshes.size();
        if (cloud.shown != shown->shown) {
            cloud.vertices.clear();
            for (size_t i = 0; i < shown->meshes.size(); ++i)
                AppendMesh(*shown->meshes[i], static_cast<float>(i), cloud.vertices);
            cloud.shown = shown->shown;
            cloud.toUpload = true;
        }
        cloud.sharedColumns = shown->sharedColumns;
        cloud.columns = shown->columns;
        cloud.opacity = shown->opacity;
        cloud.texture = &shown->meshes[0]->texture;
    }
}

void RenderList::Build(Scene& scene) {
    ++frame;
    worlds.BeginFrame();
    singleDraws.clear();
    masks.clear();
    sprites.clear();
    for (auto& [id, batch] : clouds) batch->count = 0;
    camera = Camera::main;
    // The lists are already empty here, so nothing from the last frame is left to draw.
    if (!camera) return;
    cameraWorld = worlds.Of(*camera->gameObject);
    AddPieceClouds(scene);

    scene.ForEachLiveWith<MeshRenderer>([&](SceneObject& object, MeshRenderer& mesh) {
        if (!mesh.enabled) return;
        uint64_t linear = 0;
        const glm::mat4& world = worlds.Of(object, &linear);
        if (mesh.batch < 0) {
            AddSingle(mesh, world, object.opacityInHierarchy());
            return;
        }
        Cloud& batch = lastCloud && lastCloudId == mesh.batch ? *lastCloud : CloudFor(mesh.batch);
        const size_t index = batch.count++;
        // Pieces are matched by position and revision. With recorded revisions 7, 8, 9 and the
        // second mesh now at 12, the records are cut back to one, 12 is added, and the third is
        // added again behind it.
        if (index >= batch.pieces.size() || batch.revisions[index] != mesh.revision()) {
            batch.pieces.resize(index);
            batch.revisions.resize(index);
            batch.pieces.push_back(&mesh);
            batch.revisions.push_back(mesh.revision());
            batch.changed = true;
        }
        // The first piece sets the opacity for the whole batch and the columns the others are
        // measured against.
        if (index == 0) {
            batch.opacity = object.opacityInHierarchy();
            batch.sharedColumns = true;
            batch.linear = linear;
            batch.columns = world;
        } else if (batch.sharedColumns && linear != batch.linear) {
            // The first piece of its own: the earlier ones in full, from the columns they shared.
            batch.sharedColumns = false;
            if (batch.matrices.size() < (index + 1) * 16) batch.matrices.resize((index + 1) * 16);
            for (size_t i = 0; i < index; ++i) {
                glm::mat4 m = batch.columns;
                m[3] = batch.translations[i];
                std::copy(glm::value_ptr(m), glm::value_ptr(m) + 16, batch.matrices.begin() + i * 16);
            }
        }
        if (batch.translations.size() <= index) batch.translations.resize(index + 1);
        // Stored for every piece, since the switch above rebuilds the earlier matrices from these.
        batch.translations[index] = world[3];
        if (!batch.sharedColumns) {
            if (batch.matrices.size() < (index + 1) * 16) batch.matrices.resize((index + 1) * 16);
            std::copy(glm::value_ptr(world), glm::value_ptr(world) + 16, batch.matrices.begin() + index * 16);
        }
    });
    for (auto& [id, batch] : clouds) {
        if (batch->count == 0) continue;
        // Fewer pieces came than last time: the tail is cut and the vertices are rebuilt, or the
        // old pieces would still be drawn.
        if (batch->count < batch->pieces.size()) {
            batch->pieces.resize(batch->count);
            batch->revisions.resize(batch->count);
            batch->changed = true;
        }
        if (batch->changed) {
            // Piece number i in the vertices must be the slot that the transforms were written to
            // above.
            batch->vertices.clear();
            for (size_t i = 0; i < batch->pieces.size(); ++i)
                AppendMesh(*batch->pieces[i], static_cast<float>(i), batch->vertices);
            batch->changed = false;
            batch->toUpload = true;
        }
        batch->texture = &batch->pieces[0]->texture;
    }

    scene.ForEachLiveWith<SpriteMask>([&](SceneObject& object, SpriteMask& mask) {
        if (mask.enabled)
            masks.push_back({&object, &mask.sprite, glm::vec4(1), mask.alphaCutoff, nullptr, worlds.Of(object)});
    });
    scene.ForEachLiveWith<SpriteRenderer>([&](SceneObject& object, SpriteRenderer& sprite) {
        if (sprite.enabled)
            sprites.push_back({&object, &sprite.sprite, sprite.color, 0.0f, &sprite, worlds.Of(object)});
    });
    // Sprites are drawn without a depth test, so later ones cover earlier ones; the stable sort
    // keeps the order of the walk for equal sortingOrder.
    std::stable_sort(sprites.begin(), sprites.end(), [](const SpriteDraw& a, const SpriteDraw& b) {
        return a.renderer->sortingOrder < b.renderer->sortingOrder;
    });
}
