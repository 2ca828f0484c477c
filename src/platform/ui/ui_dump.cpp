/*
 * Describes the laid-out UI as JSON and finds where a named element can be tapped. ToJson and
 * Topmost run a layout before they read the draw order, so callers need not do so. TapTarget and
 * Tappable both go through Topmost and use the centre of the visible box, so they speak of the
 * same element and point. Rectangles in the JSON are shifted to the window's origin, while the tap
 * point stays in the game area's pixels.
 */
#include "platform/ui/ui_dump.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/file_system.h"
#include "platform/core/screen.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace {

bool OnScreen(const RectTransform& rt) {
    const PixelBox screen{{0, 0}, {static_cast<float>(Screen::width), static_cast<float>(Screen::height)}};
    return !rt.VisibleBox().Intersect(screen).Empty();
}

// In the window's pixels, as the script's pointer steps are: [x, y, w, h].
nlohmann::json InWindow(const PixelBox& b) {
    // With the area at (100, 50) in the window, a box from (10, 20) is reported at (110, 70); its
    // size does not change.
    const float x = b.min.x + static_cast<float>(Screen::originX), y = b.min.y + static_cast<float>(Screen::originY);
    return {x, y, b.max.x - b.min.x, b.max.y - b.min.y};
}

// Matches whole path parts: "Play" fits "Gallery/Play" but not "Gallery/AutoPlay", where the
// character before the match is not a slash. The equal-size case must come first, as there is no
// character before the match then.
bool EndsWithName(const std::string& path, const std::string& name) {
    if (!path.ends_with(name)) return false;
    return path.size() == name.size() || path[path.size() - name.size() - 1] == '/';
}

// The topmost visible element whose name path ends with `name`.
const RectTransform* Topmost(const std::string& name) {
    UiSystem::Instance().Layout();
    const auto& order = UiSystem::Instance().DrawOrder();
    // Backwards, because what is drawn last lies on top.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const RectTransform* rt = *it;
        // A fully transparent element is passed over here, though ToJson still lists it with its
        // opacity.
        if (rt && rt->layout().opacity > 0 && OnScreen(*rt) && EndsWithName(rt->NamePath(), name)) return rt;
    }
    return nullptr;
}

}  // namespace

std::string UiDump::ToJson() {
    UiSystem::Instance().Layout();
    nlohmann::json elements = nlohmann::json::array();
    for (RectTransform* rt : UiSystem::Instance().DrawOrder()) {
        // A null slot is an element that was freed after the layout put it in the order.
        if (!rt || !OnScreen(*rt)) continue;
        const RectTransform::Layout& L = rt->layout();
        nlohmann::json e = {{"path", rt->NamePath()},       {"rect", InWindow(rt->VisibleBox())},
                            {"box", InWindow(L.screenBox)}, {"opacity", L.opacity},
                            {"interactive", L.interactive}, {"blocksTouches", L.blocksTouches},
                            {"touch", rt->acceptsTouches}};
        if (Text* text = rt->gameObject->GetComponent<Text>(); text && text->enabled) {
            e["text"] = text->text;
            // Glyphs can reach past the rectangle, so they are cut by the clip itself; a text
            // without glyphs, or with all of them masked, gets no "ink".
            if (const PixelBox ink = text->InkBox(*rt).Intersect(L.clip); !ink.Empty()) e["ink"] = InWindow(ink);
        }
        if (rt->gameObject->GetComponent<Button>()) e["button"] = true;
        const Image* image = rt->gameObject->GetComponent<Image>();
        const RawImage* raw = rt->gameObject->GetComponent<RawImage>();
        if ((image && image->enabled && image->sprite) || (raw && raw->enabled && raw->texture)) e["image"] = true;
        elements.push_back(std::move(e));
    }
    // Without a backend's window (a headless run sets the area alone) the window is the area.
    const int windowW = std::max(Screen::windowWidth, Screen::originX + Screen::width);
    // With a windowHeight of 0, an originY of 0 and a height of 800, this gives 800.
    const int windowH = std::max(Screen::windowHeight, Screen::originY + Screen::height);
    nlohmann::json dump = {{"screen", {windowW, windowH}},
                           {"area", {Screen::originX, Screen::originY, Screen::width, Screen::height}},
                           {"elements", elements}};
    const auto rect = [](const DesktopRect& r) { return nlohmann::json{r.x, r.y, r.w, r.h}; };
    // A width of zero stands for no known window or display, and the key is then left out.
    if (Screen::window.w > 0) dump["window"] = rect(Screen::window);
    if (Screen::usableDisplay.w > 0) dump["display"] = rect(Screen::usableDisplay);
    return dump.dump(1);
}

bool UiDump::Write(const std::string& path, std::string& error) {
    // Covers building the JSON as well as writing it: dump throws on a string that is not valid
    // UTF-8, and Write turns that into an error text.
    try {
        FileSystem::WriteAllText(path, ToJson());
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

std::optional<glm::vec2> UiDump::TapTarget(const std::string& name) {
    if (const RectTransform* rt = Topmost(name)) {
        const PixelBox b = rt->VisibleBox();
        // A visible box from (100, 40) to (180, 80) gives (140, 60). For an element half under a
        // mask this is the middle of the part that shows.
        return (b.min + b.max) * 0.5f;
    }
    return std::nullopt;
}

bool UiDump::Tappable(const std::string& name) {
    const RectTransform* target = Topmost(name);
    if (!target || !target->layout().interactive) return false;
    const PixelBox b = target->VisibleBox();
    // HitTest reads the order left by the last layout, which Topmost has just run.
    const RectTransform* hit = UiSystem::Instance().HitTest((b.min + b.max) * 0.5f);
    if (!hit) return false;
    // A label inside a button passes its taps up; a button's own children take them for it.
    for (const RectTransform* up = target; up; up = up->ParentRect())
        if (up == hit) return true;
    for (const RectTransform* up = hit; up; up = up->ParentRect())
        if (up == target) return true;
    return false;
}
