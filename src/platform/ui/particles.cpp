/*
 * Simulates bursts of short-lived quads and draws them. Play appends particles at the pivot,
 * Update advances them through Step, and Populate turns those still alive into quads. Positions
 * stay in the element's local units until Populate applies the layout's transform, so particles in
 * flight follow the element when it moves.
 */
#include "platform/ui/particles.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/random.h"
#include "platform/runtime/engine.h"
#include "platform/ui/atlas.h"

void ParticleBurst::Play() {
    particles.reserve(particles.size() + static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        // The spread is centred on the direction: 90 with a spread of 60 gives angles from 60 to
        // 120 degrees.
        const float angle = glm::radians(directionDegrees + Random::Range(-0.5f, 0.5f) * spreadDegrees);
        const float v = Random::Range(std::min(speed.x, speed.y), std::max(speed.x, speed.y));
        // Life is at least 0.001 because Populate divides the age by it.
        particles.push_back(Particle{
            {0, 0},
            glm::vec2(std::cos(angle), std::sin(angle)) * v,
            0,
            std::max(1e-3f, Random::Range(std::min(lifetime.x, lifetime.y), std::max(lifetime.x, lifetime.y)))});
    }
}

void ParticleBurst::Step(float dt) {
    for (Particle& p : particles) {
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    particles.erase(
        std::remove_if(particles.begin(), particles.end(), [](const Particle& p) { return p.age >= p.life; }),
        particles.end());
}

void ParticleBurst::Update() { Step(static_cast<float>(Engine::Instance().deltaTime())); }

void ParticleBurst::Populate(UiDrawList& list, const RectTransform& rt) {
    if (particles.empty()) return;
    UiAtlas& atlas = UiAtlas::Instance();
    const Texture* texture = atlas.White().page;
    // Without a usable sprite all four corners share one white texel, which leaves the plain
    // colour.
    glm::vec2 uvLo = atlas.WhiteUv(), uvHi = uvLo;
    if (sprite && sprite->texture && sprite->texture->width > 0) {
        texture = sprite->texture.get();
        const glm::vec2 ts(texture->width, texture->height);
        // The quad's lower edge takes the rect's larger y, since the texture rect runs opposite to
        // the UI's upward y.
        uvLo = glm::vec2(sprite->rect.x, sprite->rect.y + sprite->rect.height) / ts;
        uvHi = glm::vec2(sprite->rect.x + sprite->rect.width, sprite->rect.y) / ts;
    }
    list.SetState(texture, !atlas.IsPage(texture), rt.layout().clip);
    const glm::mat3& m = rt.layout().toScreen;
    for (const Particle& p : particles) {
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        // Half the side, interpolated over the life: with sizes 28 and 6, t = 0.5 gives a side of
        // 17 and a half of 8.5.
        const float half = 0.5f * (size.x + (size.y - size.x) * t);
        glm::vec4 c = color * stateTint * (glm::vec4(1) + (colorEnd - glm::vec4(1)) * t);
        c.a *= rt.layout().opacity * (fade ? 1.0f - t : 1.0f);
        const glm::vec2 lo = p.position - half, hi = p.position + half;
        const glm::vec2 q[4] = {Apply(m, lo), Apply(m, {hi.x, lo.y}), Apply(m, hi), Apply(m, {lo.x, hi.y})};
        const glm::vec2 uv[4] = {uvLo, {uvHi.x, uvLo.y}, uvHi, {uvLo.x, uvHi.y}};
        list.Quad(q, uv, UiDrawList::Pack(c));
    }
}
