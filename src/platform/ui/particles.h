#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/image/texture.h"
#include "platform/ui/graphic.h"

// A burst of sprites from the element's pivot: each with a speed and a direction within the
// spread, pulled by gravity, shrinking and fading over its lifetime (UI units and seconds).
// Steps with the frame time; the draw takes them through the element's transform.
class ParticleBurst : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;  // none: plain squares
    int count = 24;
    glm::vec2 speed{300, 700};
    float directionDegrees = 90;
    float spreadDegrees = 360;
    glm::vec2 gravity{0, -1500};
    glm::vec2 lifetime{0.6f, 1.0f};
    glm::vec2 size{28, 6};           // at birth, at death
    glm::vec4 colorEnd{1, 1, 1, 1};  // multiplies `color` at death
    bool fade = true;

    struct Particle {
        glm::vec2 position, velocity;
        float age, life;
    };
    // Adds `count` particles (a burst playing already keeps its own).
    void Play();
    void Clear() { particles.clear(); }
    size_t Alive() const { return particles.size(); }
    const std::vector<Particle>& Particles() const { return particles; }
    // Moves every particle on by `dt` seconds, dropping those whose life is over.
    void Step(float dt);

    void Update() override;
    void Populate(UiDrawList& list, const RectTransform& rt) override;
    bool StaysInsideRect() const override { return false; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<ParticleBurst>(*this); }

private:
    std::vector<Particle> particles;
};
