#include "platform/ui/layout_file.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "platform/anim/animator.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/particles.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_sprites.h"

using nlohmann::json;

namespace {

constexpr int MAX_TEMPLATE_DEPTH = 16;
constexpr int MAX_ELEMENT_DEPTH = 100;
constexpr int MAX_PARTICLES = 10000;

std::map<std::string, UiLayout::ComponentReader>& Readers() {
    static std::map<std::string, UiLayout::ComponentReader> readers;
    return readers;
}

// The fields of one JSON object, each read at most once; whatever is left over is unknown.
class Fields {
public:
    explicit Fields(const json& object) : j(object) {
        if (!j.is_object()) throw std::invalid_argument("expected an object, got " + j.dump());
    }
    bool Has(const char* key) const { return j.contains(key); }
    const json* Take(const char* key) {
        const auto found = j.find(key);
        if (found == j.end()) return nullptr;
        used.insert(key);
        return &*found;
    }
    template <typename T>
    void Read(const char* key, T& out) {
        if (const json* v = Take(key)) out = Convert<T>(*v, key);
    }
    void Done() const {
        for (const auto& [key, value] : j.items()) {
            if (!used.count(key)) throw std::invalid_argument("unknown field \"" + key + "\"");
        }
    }

private:
    template <typename T>
    static T Convert(const json& v, const char* key) {
        try {
            if constexpr (std::is_same_v<T, glm::vec2>) {
                if (v.is_number()) return glm::vec2(Number<float>(v));
                if (!v.is_array() || v.size() != 2) throw std::invalid_argument("");
                return {Number<float>(v[0]), Number<float>(v[1])};
            } else if constexpr (std::is_same_v<T, glm::vec4>) {
                if (!v.is_array() || v.size() != 4) throw std::invalid_argument("");
                return {Number<float>(v[0]), Number<float>(v[1]), Number<float>(v[2]), Number<float>(v[3])};
            } else if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
                return Number<T>(v);
            } else {
                return v.get<T>();
            }
        } catch (const std::exception&) {
            throw std::invalid_argument("field \"" + std::string(key) + "\" has an unexpected value " + v.dump());
        }
    }
    // A number that fits the field's type: no cast past its range (which would be undefined).
    template <typename N>
    static N Number(const json& v) {
        if (!v.is_number()) throw std::invalid_argument("");
        const double d = v.get<double>();
        if (!std::isfinite(d) || d < static_cast<double>(std::numeric_limits<N>::lowest()) ||
            d > static_cast<double>(std::numeric_limits<N>::max())) {
            throw std::invalid_argument("");
        }
        if (std::is_integral_v<N> && d != std::floor(d)) throw std::invalid_argument("");
        return static_cast<N>(d);
    }
    const json& j;
    std::set<std::string> used;
};

glm::vec4 ReadColor(Fields& f, const char* key, glm::vec4 fallback) {
    const json* v = f.Take(key);
    if (!v) return fallback;
    const auto bad = [&] {
        return std::invalid_argument("field \"" + std::string(key) +
                                     "\" wants \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] (0..1), got " + v->dump());
    };
    if (v->is_string()) {
        const std::string s = v->get<std::string>();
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

struct Build {
    std::string file;  // as given, for messages
    std::vector<std::function<void()>> fixups;
    int depth = 0;
};

SceneObject* BuildFile(const std::string& file, SceneObject* parent, int depth, float pixelsPerUnit);

struct FileCache {
    std::filesystem::file_time_type stamp;
    json doc;
};
std::map<std::string, FileCache>& Cache() {
    static std::map<std::string, FileCache> cache;
    return cache;
}

const json& LoadJson(const std::string& file) {
    const std::string path = UiLayout::PathOf(file);
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(path, ec);
    if (ec) throw LayoutError("", "cannot read the file (" + ec.message() + ")");
    auto& cache = Cache();
    if (auto found = cache.find(path); found != cache.end() && found->second.stamp == stamp) return found->second.doc;
    std::string text;
    try {
        text = FileSystem::ReadAllText(path);
    } catch (const std::exception& e) {
        throw LayoutError("", e.what());
    }
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        throw LayoutError("", std::string("not valid JSON: ") + e.what());
    }
    return (cache[path] = FileCache{stamp, std::move(doc)}).doc;
}

float ScaleOf(float referenceWidth) { return Screen::width / referenceWidth; }

void ReadRect(Fields& f, RectTransform& rt, SceneObject& o) {
    if (const json* a = f.Take("anchor")) {
        if (!a->is_string()) throw std::invalid_argument("field \"anchor\" wants a name, got " + a->dump());
        static const std::map<std::string, std::pair<glm::vec4, glm::vec2>> presets = {
            {"center", {{0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f}}},
            {"top", {{0.5f, 1, 0.5f, 1}, {0.5f, 1}}},
            {"bottom", {{0.5f, 0, 0.5f, 0}, {0.5f, 0}}},
            {"left", {{0, 0.5f, 0, 0.5f}, {0, 0.5f}}},
            {"right", {{1, 0.5f, 1, 0.5f}, {1, 0.5f}}},
            {"topLeft", {{0, 1, 0, 1}, {0, 1}}},
            {"topRight", {{1, 1, 1, 1}, {1, 1}}},
            {"bottomLeft", {{0, 0, 0, 0}, {0, 0}}},
            {"bottomRight", {{1, 0, 1, 0}, {1, 0}}},
            {"stretch", {{0, 0, 1, 1}, {0.5f, 0.5f}}},
            {"stretchTop", {{0, 1, 1, 1}, {0.5f, 1}}},
            {"stretchBottom", {{0, 0, 1, 0}, {0.5f, 0}}},
            {"stretchLeft", {{0, 0, 0, 1}, {0, 0.5f}}},
            {"stretchRight", {{1, 0, 1, 1}, {1, 0.5f}}}};
        const auto found = presets.find(a->get<std::string>());
        if (found == presets.end()) throw std::invalid_argument("unknown anchor preset " + a->dump());
        rt.anchorMin = {found->second.first.x, found->second.first.y};
        rt.anchorMax = {found->second.first.z, found->second.first.w};
        rt.pivot = found->second.second;
        if (a->get<std::string>().starts_with("stretch")) {
            rt.sizeDelta = {rt.anchorMin.x == rt.anchorMax.x ? rt.sizeDelta.x : 0,
                            rt.anchorMin.y == rt.anchorMax.y ? rt.sizeDelta.y : 0};
        }
    }
    f.Read("anchorMin", rt.anchorMin);
    f.Read("anchorMax", rt.anchorMax);
    f.Read("pivot", rt.pivot);
    f.Read("size", rt.sizeDelta);
    glm::vec2 pos = rt.anchoredPosition(), scale{o.localScale.x, o.localScale.y};
    f.Read("pos", pos);
    f.Read("scale", scale);
    rt.SetAnchoredPosition(pos);
    o.localScale = {scale.x, scale.y, 1};
    if (const json* r = f.Take("rotation")) {
        if (!r->is_number()) throw std::invalid_argument("field \"rotation\" wants degrees");
        o.SetLocalEulerAngles({0, 0, r->get<float>()});
    }
    f.Read("opacity", o.opacity);
    f.Read("active", o.activeSelf);
    f.Read("touch", rt.acceptsTouches);
}

std::shared_ptr<Sprite> SpriteNamed(const std::string& name, UiLayout::Context& c) {
    if (auto s = UiSprites::Instance().Get(name, c.pixelsPerUnit)) return s;
    static std::set<std::string> told;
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

ControlTints ReadTints(Fields& f, ControlTints t) {
    t.normal = ReadColor(f, "normalTint", t.normal);
    t.pressed = ReadColor(f, "pressedTint", t.pressed);
    t.disabled = ReadColor(f, "disabledTint", t.disabled);
    return t;
}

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
    if (p.empty()) throw std::invalid_argument("a scroll view needs \"content\" (the path of its content element)");
    c.refer(p, [s](SceneObject* o) { s->content = RectTransform::Of(o); });
    f.Done();
}

void ReadGroup(const json& j, UiLayout::Context& c) {
    Fields f(j);
    auto* g = c.object->AddComponent<UiGroup>();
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
    c.pixelsPerUnit = canvas->Scale();
}

void ReadAnimator(const json& j, UiLayout::Context& c) {
    Fields f(j);
    const std::string file = ReadPath(f, "controller");
    f.Done();
    if (file.empty()) throw std::invalid_argument("an animator needs \"controller\" (a file under assets/ui)");
    std::string text;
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

// The built-in components, in the order they are added to an element (graphics draw in it).
const std::vector<std::pair<std::string, UiLayout::ComponentReader>>& BuiltIn() {
    static const std::vector<std::pair<std::string, UiLayout::ComponentReader>> list = {
        {"canvas", ReadCanvas},
        {"group", ReadGroup},
        {"mask",
         [](const json& j, UiLayout::Context& c) {
             Fields(j).Done();
             c.object->AddComponent<RectMask>();
         }},
        {"image", ReadImage},
        {"rawImage",
         [](const json& j, UiLayout::Context& c) {
             Fields f(j);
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
             c.object->AddComponent<EditorValues>()->values = j;
         }},
    };
    return list;
}

SceneObject* BuildElement(const json& j, SceneObject* parent, Build& build, const std::string& parentPath, float ppu,
                          int depth = 0) {
    if (depth > MAX_ELEMENT_DEPTH) {
        throw LayoutError(parentPath, "elements nested deeper than " + std::to_string(MAX_ELEMENT_DEPTH));
    }
    if (!j.is_object()) throw LayoutError(parentPath, "an element must be an object, got " + j.dump());
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
    const std::string guess =
        parentPath.empty() ? (name.empty() ? "(root)" : name) : parentPath + "/" + (name.empty() ? "(unnamed)" : name);
    SceneObject* o = nullptr;
    std::string path = guess;
    try {
        Fields f(j);
        f.Take("name");
        if (const json* t = f.Take("template")) {
            if (!t->is_string()) throw std::invalid_argument("field \"template\" wants a file name");
            if (build.depth >= MAX_TEMPLATE_DEPTH)
                throw std::invalid_argument("templates nested deeper than " + std::to_string(MAX_TEMPLATE_DEPTH) +
                                            " (does one include itself?)");
            o = BuildFile(t->get<std::string>(), parent, build.depth + 1, ppu);
            if (!name.empty()) o->name = name;
        } else {
            if (name.empty()) throw std::invalid_argument("an element needs a \"name\"");
            o = Scene::Current().CreateObject(name, parent);
            o->AddComponent<RectTransform>();
        }
        path = parentPath.empty() ? o->name : parentPath + "/" + o->name;
        RectTransform* rt = RectTransform::Of(o);
        if (!rt) rt = o->AddComponent<RectTransform>();
        ReadRect(f, *rt, *o);

        UiLayout::Context context;
        context.object = o;
        context.pixelsPerUnit = ppu;
        context.file = build.file;
        context.elementPath = path;
        context.refer = [&build, o, path](const std::string& target, std::function<void(SceneObject*)> use) {
            build.fixups.push_back([o, path, target, use = std::move(use)] {
                SceneObject* found = UiLayout::Find(o, target);
                if (!found) throw LayoutError(path, "no element \"" + target + "\" under it");
                use(found);
            });
        };
        for (const auto& [key, reader] : BuiltIn()) {
            if (const json* v = f.Take(key.c_str())) reader(*v, context);
        }
        for (const auto& [key, reader] : Readers()) {
            if (const json* v = f.Take(key.c_str())) reader(*v, context);
        }
        const json* children = f.Take("children");
        f.Done();
        if (children) {
            if (!children->is_array()) throw std::invalid_argument("field \"children\" wants an array");
            for (const json& child : *children) BuildElement(child, o, build, path, context.pixelsPerUnit, depth + 1);
        }
    } catch (const LayoutError&) {
        if (o) Scene::Current().Destroy(o);
        throw;
    } catch (const std::exception& e) {
        if (o) Scene::Current().Destroy(o);
        throw LayoutError(path, e.what());
    }
    return o;
}

// Throws LayoutError whose element is empty and whose reason names the file, for faults in a
// template, so that the message names the file the fault is in.
SceneObject* BuildFile(const std::string& file, SceneObject* parent, int depth, float ppu) {
    Build build;
    build.file = file;
    build.depth = depth;
    SceneObject* root = nullptr;
    try {
        const json& doc = LoadJson(file);
        root = BuildElement(doc, parent, build, "", ppu);
        for (const auto& fix : build.fixups) fix();
    } catch (const LayoutError& e) {
        if (root) Scene::Current().Destroy(root);
        // A fault inside a template already names its own file.
        if (e.located) throw;
        LayoutError located("", UiLayout::PathOf(file) + ": " + (e.element.empty() ? "" : e.element + ": ") + e.what());
        located.located = true;
        throw located;
    }
    return root;
}

}  // namespace

std::string UiLayout::PathOf(const std::string& file) {
    if (!file.empty() && file[0] == '/') return file;
    return FileSystem::AssetsFolder() + "/ui/" + file;
}

SceneObject* UiLayout::Instantiate(const std::string& file, SceneObject* parent, std::string& error) {
    const RectTransform* p = RectTransform::Of(parent);
    const float ppu = p && p->layout().canvas ? p->layout().unitsToPixels
                                              : ScaleOf(Canvas::tablet ? Canvas::TABLET_WIDTH : Canvas::PHONE_WIDTH);
    try {
        return BuildFile(file, parent, 0, ppu);
    } catch (const LayoutError& e) {
        error = e.what();
        return nullptr;
    }
}

SceneObject* UiLayout::Find(SceneObject* root, const std::string& path) {
    SceneObject* at = root;
    size_t start = 0;
    while (at && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        SceneObject* next = nullptr;
        for (SceneObject* child : at->children()) {
            if (child->name == name && !child->destroyed()) {
                next = child;
                break;
            }
        }
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at;
}

void UiLayout::RegisterComponent(const std::string& key, ComponentReader reader) { Readers()[key] = std::move(reader); }

void UiLayout::ClearCache() { Cache().clear(); }
