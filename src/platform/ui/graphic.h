#pragma once

#include <glm/vec4.hpp>

#include "platform/scene/scene.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/rect_transform.h"

// Anything that draws into the UI's draw list: an image, a text, a particle burst. The colour is
// straight RGBA; the element's inherited opacity and a control's state tint (pressed, disabled)
// multiply into it.
class Graphic : public Component {
public:
    glm::vec4 color{1, 1, 1, 1};
    glm::vec4 stateTint{1, 1, 1, 1};

    void Awake() override {
        if (!RectTransform::Of(gameObject)) gameObject->AddComponent<RectTransform>();
    }
    // Appends this graphic's triangles, in screen pixels, under the element's clip.
    virtual void Populate(UiDrawList& list, const RectTransform& rt) = 0;
    // Whether nothing is drawn when the element's rectangle is off screen (not so for particles,
    // which fly out of it).
    virtual bool StaysInsideRect() const { return true; }

protected:
    uint32_t FinalColor(const RectTransform& rt) const {
        glm::vec4 c = color * stateTint;
        c.a *= rt.layout().opacity;
        return UiDrawList::Pack(c);
    }
};
