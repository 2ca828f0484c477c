#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/scene/scene.h"
#include "platform/ui/editor_values.h"

// Screens and templates as data: JSON files under assets/ui/ (docs/ui.md lists the fields).
// Each file is one element with its children; an element may be a template instance
// ({"template": "cell.json", ...}), whose own fields then override the template's.
class UiLayout {
public:
    // What a component reader gets: the element's object and its JSON, and a way to refer to
    // other elements by name path (resolved once the whole file is built).
    struct Context {
        SceneObject* object = nullptr;
        float pixelsPerUnit = 1;
        std::function<void(const std::string& path, std::function<void(SceneObject*)> use)> refer;
        std::string file, elementPath;
    };
    using ComponentReader = std::function<void(const nlohmann::json& fields, Context& context)>;

    // Builds the file's tree under `parent` (none: at the root). On any fault in the file, none
    // and `error` naming the file and the element ("assets/ui/x.json: Root/Panel: ..."); nothing
    // of the faulty file is left in the scene.
    static SceneObject* Instantiate(const std::string& file, SceneObject* parent, std::string& error);
    // Called with every tree Instantiate builds: a look the player chose reaches templates made later.
    static inline std::function<void(SceneObject*)> onBuilt;
    // `file` relative to the UI assets folder (FileSystem::AssetsFolder() + "/ui").
    static std::string PathOf(const std::string& file);
    // A descendant by name path ("Panel/Play"); none when a name is missing.
    static SceneObject* Find(SceneObject* root, const std::string& path);
    template <typename T>
    static T* Find(SceneObject* root, const std::string& path) {
        SceneObject* o = Find(root, path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Lets a screen's own component appear in layouts under `key`.
    static void RegisterComponent(const std::string& key, ComponentReader reader);
    // Forgets cached files (tests that rewrite a file under the same name).
    static void ClearCache();
};

// A layout that does not read: the reason and the element it is about.
class LayoutError : public std::runtime_error {
public:
    LayoutError(const std::string& element, const std::string& reason) : std::runtime_error(reason), element(element) {}
    std::string element;
    bool located = false;  // the message names the file already (a fault inside a template)
};
