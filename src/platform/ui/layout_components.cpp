/*
 * Turns the component entries of a layout element into live components. A reader typically wraps
 * its JSON in Fields, adds the component to the context's object, overwrites the defaults with the
 * fields present and ends with Done, which rejects misspelt keys. Bad input is thrown as
 * std::invalid_argument, and the element builder adds the element's path to it. References to
 * other elements go through the context's refer and are resolved later, because children do not
 * exist yet when components are read. BuiltIn fixes the order in which the readers run.
 */
#include "platform/ui/layout_components.h"

#include <algorithm>
#include <set>

#include "platform/anim/animator.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/editor_values.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_fields.h"
#include "platform/ui/particles.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_sprites.h"

namespace LayoutJson {

namespace {

// Upper limit for a burst's "count"; ReadParticles refuses a layout that asks for more.
constexpr int MAX_PARTICLES = 10000;

// A missing field gives the fallback, while a malformed one throws. "#ff8000" becomes (1, 0.502,
// 0, 1): the middle pair 80 is 128, divided by 255, and without a fourth pair alpha is 1.
glm::vec4 ReadColor(Fields& f, const char* key, glm::vec4 fallback) {
    const json* v = f.Take(key);
    if (!v) return fallback;
    const auto bad = [&] {
        return std::invalid_argument("field \"" + std::string(key) +
                                     "\" wants \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] (0..1), got " + v->dump());
    };
    if (v->is_string()) {
        const std::string s = v->get<std::string>();
        // The digits are checked up front because std::stoi would accept a sign or a leading space
        // and stop quietly at the first bad character.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
            s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            throw bad();
        const auto byte = [&](int i) { return std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16) / 255.0f; };
        return {byte(0), byte(1), byte(2), s.size() == 9 ? byte(3) : 1.0f};
    }
    if (v->is_array() && (v->size() == 3 || v->size() == 4) &&
        std::all_of(v->begin(), v->end(), [](const json& x) { return x.is_number(); })) {
        return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(),
                v->size() == 4 ? (*v)[3].get<float>() : 1.0f};
    }
    throw bad();
}

// Matches the exact, case-sensitive name. The names tried so far are collected along the way, so
// that after a failed search the message can list them all; a value that is not a string ends
// there too.
template <typename E>
E ReadChoice(Fields& f, const char* key, E fallback, std::initializer_list<std::pair<const char*, E>> choices) {
    const json* v = f.Take(key);
    if (!v) return fallback;
    std::string names;
    for (const auto& [name, value] : choices) {
        if (v->is_string() && v->get<std::string>() == name) return value;
        names += std::string(names.empty() ? "" : ", ") + name;
    }
    throw std::invalid_argument("field \"" + std::string(key) + "\" wants one of " + names + ", got " + v->dump());
}

// A missing sprite does not fail the layout: the placeholder takes its place and the error is
// logged.
std::shared_ptr<Sprite> SpriteNamed(const std::string& name, UiLayout::Context& c) {
    if (auto s = UiSprites::Instance().Get(name, c.pixelsPerUnit)) return s;
    static std::set<std::string> told;
    // Keyed by file and sprite name, so a list that repeats the same broken element logs it once,
    // with the path of the first one met.
    if (told.insert(c.file + "|" + name).second) {
        Log::Error(c.file + ": " + c.elementPath + ": no sprite \"" + name + "\" (drawn as a placeholder)");
    }
    return UiSprites::Instance().Placeholder();
}

void ReadImage(const json& j, UiLayout::Context& c) {
    Fields f(j);
    auto* image = c.object->AddComponent<Image>();
    if (const json* s = f.Take("sprite")) {
        if (!s->is_string()) throw std::invalid_argument("field \"sprite\" wants a name");
        image->sprite = SpriteNamed(s->get<std::string>(), c);
        // The sprite's own border serves as the default. This has to stay ahead of reading
        // "border" below, so that a border in the layout wins.
        if (const UiSprites::Entry* e = UiSprites::Instance().Find(s->get<std::string>())) image->border = e->border;
    }
    image->color = ReadColor(f, "color", image->color);
    image->type =
        ReadChoice(f, "type", Image::Type::Simple,
                   {{"simple", Image::Type::Simple}, {"sliced", Image::Type::Sliced}, {"filled", Image::Type::Filled}});
    f.Read("border", image->border);
    image->fillMethod = ReadChoice(f, "fill", Image::FillMethod::Horizontal,
                                   {{"horizontal", Image::FillMethod::Horizontal},
                                    {"vertical", Image::FillMethod::Vertical},
                                    {"radial", Image::FillMethod::Radial}});
    f.Read("fillAmount", image->fillAmount);
    f.Read("fillStart", image->fillStartDegrees);
    f.Read("clockwise", image->fillClockwise);
    f.Read("preserveAspect", image->preserveAspect);
    f.Done();
}

void ReadText(const json& j, UiLayout::Context& c) {
    Fields f(j);
    auto* text = c.object->AddComponent<Text>();
    f.Read("text", text->text);
    f.Read("font", text->style.font);
    f.Read("size", text->style.size);
    f.Read("lineSpacing", text->style.lineSpacing);
    f.Read("wrap", text->style.wrap);
    text->color = ReadColor(f, "color", text->color);
    // Style names translate to enums here; without them the text sits at the top left and
    // overflows its rectangle.
    text->style.align =
        ReadChoice(f, "align", TextAlign::Left,
                   {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}});
    text->style.verticalAlign = ReadChoice(f, "valign", TextVerticalAlign::Top,
                                           {{"top", TextVerticalAlign::Top},
                                            {"middle", TextVerticalAlign::Middle},
                                            {"bottom", TextVerticalAlign::Bottom}});
    text->style.overflow = ReadChoice(f, "overflow", TextOverflow::Overflow,
                                      {{"overflow", TextOverflow::Overflow}, {"truncate", TextOverflow::Truncate}});
    f.Done();
}

// Starts from the control's current tints, so a layout may override just one of them and keep the
// rest.
ControlTints ReadTints(Fields& f, ControlTints t) {
    t.normal = ReadColor(f, "normalTint", t.normal);
    t.pressed = ReadColor(f, "pressedTint", t.pressed);
    t.disabled = ReadColor(f, "disabledTint", t.disabled);
    return t;
}

// A missing field and an empty string both come back empty, which callers treat as no path given.
std::string ReadPath(Fields& f, const char* key) {
    std::string path;
    f.Read(key, path);
    return path;
}

void ReadButton(const json& j, UiLayout::Context& c) {
    Fields f(j);
    auto* b = c.object->AddComponent<Button>();
    f.Read("interactable", b->interactable);
    f.Read("pressAnimation", b->pressAnimation);
    b->tints = ReadTints(f, b->tints);
    // The target is usually a child, and children are built after this reader returns, so the
    // lookup waits until the whole file is built. The lambda holds the button by pointer, which
    // stays valid because a failed build never gets as far as running it on a destroyed element.
    if (const std::string p = ReadPath(f, "target"); !p.empty())
        c.refer(p, [b](SceneObject* o) { b->target = o->GetComponent<Graphic>(); });
    f.Done();
}

void ReadToggle(const json& j, UiLayout::Context& c) {
    Fields f(j);
    auto* t = c.object->AddComponent<Toggle>();
    f.Read("interactable", t->interactable);
    f.Read("isOn", t->isOn);
    t->tints = ReadTints(f, t->tints);
    if (const std::string p = ReadPath(f, "checkmark"); !p.empty())
        c.refer(p, [t](SceneObject* o) { t->checkmark = o; });
    f.Done();
}

void ReadSlider(const json& j, UiLayout::Context& c) {
    Fields f(j);
    auto* s = c.object->AddComponent<Slider>();
    float value = 0;
    f.Read("interactable", s->interactable);
    f.Read("min", s->minValue);
    f.Read("max", s->maxValue);
    f.Read("whole", s->wholeNumbers);
    f.Read("value", value);
    // Applied after min, max and whole have been read, whatever order the JSON lists them in.
    // Without a "value" field the slider is set to 0.
    s->SetValue(value, false);
    if (const std::string p = ReadPath(f, "fill"); !p.empty())
        c.refer(p, [s](SceneObject* o) { s->fill = RectTransform::Of(o); });
    if (const std::string p = ReadPath(f, "handle"); !p.empty())
        c.refer(p, [s](SceneObject* o) { s->handle = RectTransform::Of(o); });
    f.Done();
}

void ReadScrollView(const json& j, UiLayout::Context& c) {
    Fields f(j);
    auto* s = c.object->AddComponent<ScrollView>();
    f.Read("horizontal", s->horizontal);
    f.Read("vertical", s->vertical);
    s->movement = ReadChoice(f, "movement", ScrollView::Movement::Elastic,
                             {{"elastic", ScrollView::Movement::Elastic},
                              {"clamped", ScrollView::Movement::Clamped},
                              {"unrestricted", ScrollView::Movement::Unrestricted}});
    f.Read("elasticity", s->elasticity);
    f.Read("inertia", s->inertia);
    f.Read("deceleration", s->decelerationRate);
    f.Read("wheelStep", s->wheelStep);
    f.Read("passCrossDrags", s->passCrossDrags);
    const std::string p = ReadPath(f, "content");
    // Content is the one required field. Throwing here makes the element builder destroy the
    // object, half-configured component included.
    if (p.empty()) throw std::invalid_argument("a scroll view needs \"content\" (the path of its content element)");
    c.refer(p, [s](SceneObject* o) { s->content = RectTransform::Of(o); });
    f.Done();
}

void ReadGroup(const json& j, UiLayout::Context& c) {
    Fields f(j);
    auto* g = c.object->AddComponent<UiGroup>();
    // Alpha sits behind a getter and setter, so it is read into a local that starts at the present
    // value and is then written back.
    float alpha = g->alpha();
    f.Read("alpha", alpha);
    g->SetAlpha(alpha);
    f.Read("blocksTouches", g->blocksTouches);
    f.Read("interactive", g->interactive);
    f.Done();
}

void ReadParticles(const json& j, UiLayout::Context& c) {
    Fields f(j);
    auto* p = c.object->AddComponent<ParticleBurst>();
    if (const std::string s = ReadPath(f, "sprite"); !s.empty()) p->sprite = SpriteNamed(s, c);
    f.Read("count", p->count);
    // Checked after the read; a count out of range abandons the whole element, so the stored
    // number is never used.
    if (p->count < 0 || p->count > MAX_PARTICLES)
        throw std::invalid_argument("field \"count\" wants 0 to " + std::to_string(MAX_PARTICLES));
    f.Read("speed", p->speed);
    f.Read("direction", p->directionDegrees);
    f.Read("spread", p->spreadDegrees);
    f.Read("gravity", p->gravity);
    f.Read("lifetime", p->lifetime);
    f.Read("size", p->size);
    f.Read("fade", p->fade);
    p->color = ReadColor(f, "color", p->color);
    p->colorEnd = ReadColor(f, "colorEnd", p->colorEnd);
    f.Done();
}

void ReadCanvas(const json& j, UiLayout::Context& c) {
    Fields f(j);
    auto* canvas = c.object->AddComponent<Canvas>();
    f.Read("referenceWidth", canvas->referenceWidth);
    f.Read("sortOrder", canvas->sortOrder);
    f.Done();
    // Publishes the canvas's scale to the context, after referenceWidth is known. Later readers on
    // this element look up sprites with it, and the element builder hands it on to the children.
    c.pixelsPerUnit = canvas->Scale();
}

void ReadAnimator(const json& j, UiLayout::Context& c) {
    Fields f(j);
    const std::string file = ReadPath(f, "controller");
    // Done runs before the file is opened, so an unknown field is reported even if the controller
    // file is missing.
    f.Done();
    if (file.empty()) throw std::invalid_argument("an animator needs \"controller\" (a file under assets/ui)");
    std::string text;
    // Reading and parsing errors are both rethrown with the controller's file name, since the
    // element's path alone would not show which file is at fault.
    try {
        text = FileSystem::ReadAllText(UiLayout::PathOf(file));
    } catch (const std::exception& e) {
        throw std::invalid_argument("animator controller " + file + ": " + e.what());
    }
    try {
        c.object->AddComponent<Animator>(
            std::make_shared<const AnimatorController>(AnimatorController::FromJson(text)));
    } catch (const std::exception& e) {
        throw std::invalid_argument("animator controller " + file + ": " + e.what());
    }
}

}  // namespace

// The list is created on first call and shared from then on. Canvas has to stay first: it sets the
// scale with which images and particles look up their sprites.
const std::vector<std::pair<std::string, UiLayout::ComponentReader>>& BuiltIn() {
    static const std::vector<std::pair<std::string, UiLayout::ComponentReader>> list = {
        {"canvas", ReadCanvas},
        {"group", ReadGroup},
        {"mask",
         [](const json& j, UiLayout::Context& c) {
             // A mask has no settings, so an empty object is the only value accepted.
             Fields(j).Done();
             c.object->AddComponent<RectMask>();
         }},
        {"image", ReadImage},
        {"rawImage",
         [](const json& j, UiLayout::Context& c) {
             Fields f(j);
             // A layout can set only the colour. The texture starts out null, and RawImage draws
             // nothing until code assigns one.
             auto* r = c.object->AddComponent<RawImage>();
             r->color = ReadColor(f, "color", r->color);
             f.Done();
         }},
        {"text", ReadText},
        {"particles", ReadParticles},
        {"button", ReadButton},
        {"toggle", ReadToggle},
        {"slider", ReadSlider},
        {"scrollView", ReadScrollView},
        {"animator", ReadAnimator},
        {"values",
         [](const json& j, UiLayout::Context& c) {
             if (!j.is_object()) throw std::invalid_argument("field \"values\" wants an object");
             // Over a template's values, the element's own win key by key (one component, read by name).
             auto* values = c.object->GetComponent<EditorValues>();
             if (!values) values = c.object->AddComponent<EditorValues>();
             // The merge is shallow: {"a": 1, "b": 2} updated with {"b": 3} gives {"a": 1, "b":
             // 3}, but a nested object is replaced as a whole.
             values->values.update(j);
         }},
    };
    return list;
}

}  // namespace LayoutJson
