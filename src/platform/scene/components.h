#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/image/texture.h"
#include "platform/scene/scene.h"

// Components the renderer reads. They hold data only; the desktop backend draws them.

// A mesh to draw with the object's transform: positions, one triangle list, 8-bit RGBA colours
// and one texture-coordinate channel per vertex. Pieces of one cloud share `batch`, so the
// renderer can draw them in one call.
class MeshRenderer : public Component {
    // A number no other mesh of the process ever has, taken again at every marked edit.
    struct Stamp {
        uint64_t value = Next();
        Stamp() = default;
        Stamp(const Stamp&) : value(Next()) {}  // a copy is another mesh
        Stamp& operator=(const Stamp&) {
            value = Next();
            return *this;
        }
        static uint64_t Next() {
            static uint64_t last = 0;
            return ++last;
        }
    };

public:
    static constexpr ComponentKind KIND = ComponentKind::MeshRenderer;
    MeshRenderer() : Component(KIND) {}
    MeshRenderer(const MeshRenderer&) = default;
    struct Rgba8 {
        uint8_t r = 255, g = 255, b = 255, a = 255;
    };
    // First (near what the renderer reads of every component): what it reads of every mesh each frame.
    int batch = -1;  // -1: drawn on its own

private:
    Stamp stamp;

public:
    SceneList<glm::vec3> vertices;
    SceneList<int> triangles;
    SceneList<Rgba8> colors;
    SceneList<glm::vec2> uv;
    std::shared_ptr<Texture> texture;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<MeshRenderer>(*this); }

    // Whoever edits the mesh once it has been drawn says so (SetMesh does): the renderer then makes
    // again what it made from it.
    void MarkChanged() {
        stamp = Stamp();
        TellCloud();
    }
    void SetMesh(const std::vector<glm::vec3>& newVertices, const std::vector<int>& newTriangles,
                 const std::vector<Rgba8>& newColors, const std::vector<glm::vec2>& newUv) {
        vertices.assign(newVertices.begin(), newVertices.end());
        triangles.assign(newTriangles.begin(), newTriangles.end());
        colors.assign(newColors.begin(), newColors.end());
        uv.assign(newUv.begin(), newUv.end());
        MarkChanged();
    }
    // Changes with every edit, and no two meshes of the process ever have the same one, not even a
    // mesh made where a freed one was.
    uint64_t revision() const { return stamp.value; }
};

// Where a sprite renderer shows relative to sprite masks.
enum class MaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

// A textured quad of the sprite's size (pixels / pixelsPerUnit), tinted.
class SpriteRenderer : public Component {
public:
    static constexpr ComponentKind KIND = ComponentKind::SpriteRenderer;
    SpriteRenderer() : Component(KIND) {}
    SpriteRenderer(const SpriteRenderer&) = default;
    std::shared_ptr<Sprite> sprite;
    glm::vec4 color{1, 1, 1, 1};
    MaskInteraction maskInteraction = MaskInteraction::None;
    int sortingOrder = 0;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<SpriteRenderer>(*this); }
};

// The area (the sprite's opaque pixels) that masked sprite renderers are cut to.
class SpriteMask : public Component {
public:
    static constexpr ComponentKind KIND = ComponentKind::SpriteMask;
    SpriteMask() : Component(KIND) {}
    SpriteMask(const SpriteMask&) = default;
    std::shared_ptr<Sprite> sprite;
    float alphaCutoff = 0.2f;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<SpriteMask>(*this); }
};

// A perspective camera looking along its +z. The first one made is the main camera.
class Camera : public Component {
public:
    static inline Camera* main = nullptr;
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    glm::vec4 background{0, 0, 0, 1};

    void Awake() override {
        if (!main) main = this;
    }
    ~Camera() override {
        if (main == this) main = nullptr;
    }
};
