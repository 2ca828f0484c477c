#pragma once

#include <memory>

#include <glm/vec4.hpp>

#include "platform/image/texture.h"
#include "platform/ui/graphic.h"

// A sprite in the element's rectangle, tinted by its colour; no sprite draws a plain rectangle.
// Sliced keeps the border (left, bottom, right, top, in UI units) unstretched, for panels and
// buttons of any size; filled shows a part of it: a bar growing sideways or upwards, or a radial
// sweep for a spinner or a progress arc. Sprite rectangles count y from the texture's top row.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    glm::vec4 border{0, 0, 0, 0};
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;
    float fillStartDegrees = 90.0f;  // radial: where the sweep starts (90: the top)
    bool fillClockwise = true;
    // Fit the sprite's shape inside the rectangle instead of stretching it.
    bool preserveAspect = false;

    void Populate(UiDrawList& list, const RectTransform& rt) override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Image>(*this); }
};

// A whole texture (a downloaded thumbnail, a picture) in the element's rectangle; `uvRect`
// picks a part of it (0..1, from the top left).
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    UiRect uvRect{{0, 0}, {1, 1}};

    void Populate(UiDrawList& list, const RectTransform& rt) override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<RawImage>(*this); }
};
