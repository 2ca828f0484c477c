#pragma once

#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "platform/core/screen.h"
#include "platform/scene/scene.h"

// The root of a screen's UI. Its units are a reference layout 1080 wide (1536 on tablets), scaled
// to the window by width; the height in units follows the window's shape. Canvases draw over the
// 3-D scene in `sortOrder`, then in creation order; within one, in hierarchy order.
class Canvas : public Component {
public:
    static constexpr float PHONE_WIDTH = 1080.0f;
    static constexpr float TABLET_WIDTH = 1536.0f;
    // Set once at start-up from the tablet test (src/imaging), which this layer cannot call.
    static inline bool tablet = false;

    float referenceWidth = 0;  // 0: the phone or tablet width
    int sortOrder = 0;
    // Keys go to the topmost canvas that listens (the focused screen).
    std::function<void(const std::string& key)> onKey;

    float ReferenceWidth() const { return referenceWidth > 0 ? referenceWidth : tablet ? TABLET_WIDTH : PHONE_WIDTH; }
    // Pixels per UI unit.
    float Scale() const { return Screen::width > 0 ? Screen::width / ReferenceWidth() : 1.0f; }
    glm::vec2 SizeInUnits() const { return {ReferenceWidth(), Screen::height / Scale()}; }
    // Safe-area insets come in pixels.
    float PixelsToUnits(float pixels) const { return pixels * ReferenceWidth() / static_cast<float>(Screen::width); }

    void Awake() override;
    void OnDestroy() override;
    ~Canvas() override;

private:
    friend class UiSystem;
    glm::vec3 rootSeen{-1, -1, -1};  // screen size and reference width at the last layout
    unsigned long long created = 0;
};
