#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/core/log.h"
#include "platform/scene/scene.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout_file.h"

// The editor value `name` of `o`, or `fallback` when it has none or one of another type.
template <typename T>
T ValueOf(const SceneObject* o, const char* name, T fallback) {
    const auto* v = o ? o->GetComponent<EditorValues>() : nullptr;
    if (!v || !v->values.contains(name)) return fallback;
    try {
        return v->values.at(name).get<T>();
    } catch (const std::exception&) {
        Log::Warning(std::string("game screen: editor value \"") + name + "\" has the wrong type");
        return fallback;
    }
}

// The element at `path` under `root`; none, and the first miss of the layout in `error`, when
// there is no such element.
inline SceneObject* Need(SceneObject* root, const char* path, const std::string& layout, std::string& error) {
    SceneObject* o = UiLayout::Find(root, path);
    if (!o && error.empty()) error = layout + ": no element \"" + path + "\"";
    return o;
}

// Adds `f` to the button at `path`, when the layout has one there.
inline void OnClick(SceneObject* root, const char* path, std::function<void()> f) {
    if (auto* b = UiLayout::Find<Button>(root, path)) b->AddListener(std::move(f));
}
