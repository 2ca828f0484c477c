/*
 * Builds a tree of scene objects from a JSON layout file. Instantiate chooses the scale and calls
 * BuildFile, which loads the document, lets BuildElement create the elements from the root down,
 * and then runs the queued fixups that link components to elements by path. A template leads from
 * BuildElement back into BuildFile with a fresh Build, so its paths are resolved within its own
 * file. On a LayoutError each level destroys what it made, and Instantiate returns null with the
 * message.
 */
#include "platform/ui/layout_file.h"

#include <map>

#include "platform/ui/canvas.h"
#include "platform/ui/layout_components.h"
#include "platform/ui/layout_fields.h"
#include "platform/ui/layout_json.h"
#include "platform/ui/rect_transform.h"

using LayoutJson::Fields;
using nlohmann::json;

namespace {

// The outermost file has depth 0, so a chain of 16 templates builds and a 17th is refused. This is
// what stops a file that includes itself.
constexpr int MAX_TEMPLATE_DEPTH = 16;
// Counted within one file; a template's root starts again at 0.
constexpr int MAX_ELEMENT_DEPTH = 100;

// Held inside a function so that the map exists on first use, even if a component is registered
// during static initialisation.
std::map<std::string, UiLayout::ComponentReader>& Readers() {
    static std::map<std::string, UiLayout::ComponentReader> readers;
    return readers;
}

struct Build {
    std::string file;  // as given, for messages
    // Reference lookups queued by component readers, run once every element of the file exists.
    std::vector<std::function<void()>> fixups;
    int depth = 0;
};

SceneObject* BuildFile(const std::string& file, SceneObject* parent, int depth, float pixelsPerUnit);

// Pixels per UI unit: a screen 1080 wide with a reference width of 360 gives 3.
float ScaleOf(float referenceWidth) { return Screen::width / referenceWidth; }

// Changes only what the JSON mentions, so an element that uses a template keeps the template's
// placement for the rest. The preset comes first, letting explicit anchors, pivot and size
// override it.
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
            // On a stretched axis a size delta of 0 makes the element span exactly its anchors.
            // "stretchTop" has x anchors 0 and 1, so x becomes 0, while its y anchors are equal
            // and the height is kept.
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

// Creates one element, then its components, then its children, and returns the finished object.
// Any failure destroys the object and leaves as a LayoutError that carries the element's path.
SceneObject* BuildElement(const json& j, SceneObject* parent, Build& build, const std::string& parentPath, float ppu,
                          int depth = 0) {
    if (depth > MAX_ELEMENT_DEPTH) {
        throw LayoutError(parentPath, "elements nested deeper than " + std::to_string(MAX_ELEMENT_DEPTH));
    }
    if (!j.is_object()) throw LayoutError(parentPath, "an element must be an object, got " + j.dump());
    // Read ahead of the checks so that even an early error can name the element.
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
            // The template's root becomes this element, and the fields that follow are applied on
            // top of it. If building it throws, o is still null and there is nothing to destroy
            // here.
            o = BuildFile(t->get<std::string>(), parent, build.depth + 1, ppu);
            if (!name.empty()) o->name = name;
        } else {
            if (name.empty()) throw std::invalid_argument("an element needs a \"name\"");
            o = Scene::Current().CreateObject(name, parent);
            o->AddComponent<RectTransform>();
        }
        // The real path is known only now, since an unnamed element takes the name of its
        // template's root.
        path = parentPath.empty() ? o->name : parentPath + "/" + o->name;
        RectTransform* rt = RectTransform::Of(o);
        if (!rt) rt = o->AddComponent<RectTransform>();
        ReadRect(f, *rt, *o);

        UiLayout::Context context;
        context.object = o;
        context.pixelsPerUnit = ppu;
        context.file = build.file;
        context.elementPath = path;
        // Holds a reference to the Build on BuildFile's stack, so a reader may call refer only
        // while the layout is being built. The queued lookup itself copies what it needs.
        context.refer = [&build, o, path](const std::string& target, std::function<void(SceneObject*)> use) {
            build.fixups.push_back([o, path, target, use = std::move(use)] {
                SceneObject* found = UiLayout::Find(o, target);
                if (!found) throw LayoutError(path, "no element \"" + target + "\" under it");
                use(found);
            });
        };
        // The tables decide the order, not the JSON: built-in components first, then registered
        // ones sorted by key.
        for (const auto& [key, reader] : LayoutJson::BuiltIn()) {
            if (const json* v = f.Take(key.c_str())) reader(*v, context);
        }
        for (const auto& [key, reader] : Readers()) {
            if (const json* v = f.Take(key.c_str())) reader(*v, context);
        }
        // Taken before Done so that it counts as known, yet built after it, so an unknown field
        // fails before any child is created.
        const json* children = f.Take("children");
        f.Done();
        if (children) {
            if (!children->is_array()) throw std::invalid_argument("field \"children\" wants an array");
            // Passes the context's scale and not ppu, because a canvas on this element may have
            // changed it.
            for (const json& child : *children) BuildElement(child, o, build, path, context.pixelsPerUnit, depth + 1);
        }
    } catch (const LayoutError&) {
        // The error already names the deeper element, so it travels on unchanged while each level
        // removes its own object.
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
        const json& doc = LayoutJson::LoadJson(file);
        root = BuildElement(doc, parent, build, "", ppu);
        // For a template this runs before the including element adds its own children, so a
        // template's paths reach only its own elements.
        for (const auto& fix : build.fixups) fix();
    } catch (const LayoutError& e) {
        // Root is set only when a fixup failed; BuildElement cleans up after its own errors.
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

// Uses the parent's canvas scale if it has one, otherwise the screen width over the phone or
// tablet reference width. The onBuilt hook runs only after a complete build, and error is written
// only on failure.
SceneObject* UiLayout::Instantiate(const std::string& file, SceneObject* parent, std::string& error) {
    const RectTransform* p = RectTransform::Of(parent);
    const float ppu = p && p->layout().canvas ? p->layout().unitsToPixels
                                              : ScaleOf(Canvas::tablet ? Canvas::TABLET_WIDTH : Canvas::PHONE_WIDTH);
    try {
        SceneObject* built = BuildFile(file, parent, 0, ppu);
        if (built && onBuilt) onBuilt(built);
        return built;
    } catch (const LayoutError& e) {
        error = e.what();
        return nullptr;
    }
}

// Walks down by names, starting with root's children, so root's own name is not part of the path.
// "panel/ok" looks for "panel", then from position 6 for "ok". The first live child with the name
// wins, destroyed ones are passed over, and a missing step gives null.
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

// Registering a key again replaces its former reader; elements already built are not affected.
void UiLayout::RegisterComponent(const std::string& key, ComponentReader reader) { Readers()[key] = std::move(reader); }
