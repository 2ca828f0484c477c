#pragma once

#include <exception>
#include <string>

#include "platform/core/log.h"
#include "platform/scene/scene.h"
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
