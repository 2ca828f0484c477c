#include "platform/scene/scene.h"

#include <algorithm>

Scene::UpdateEntry* Scene::FindUpdateEntry(const SceneObject* object) {
    const auto at = std::lower_bound(updateList.begin(), updateList.end(), object->serial,
                                     [](const UpdateEntry& u, uint64_t serial) { return u.object->serial < serial; });
    return at != updateList.end() && at->object == object ? &*at : nullptr;
}

void Scene::AddToUpdateList(SceneObject* object, Component* component) {
    object->inUpdateList = true;
    if (updateList.empty() || updateList.back().object->serial < object->serial) {
        updateList.push_back({object, component});
        return;
    }
    // An older object gets its first per-frame component: in its place by creation order.
    const auto at = std::upper_bound(updateList.begin(), updateList.end(), object->serial,
                                     [](uint64_t serial, const UpdateEntry& u) { return serial < u.object->serial; });
    const size_t index = static_cast<size_t>(at - updateList.begin());
    updateList.insert(at, {object, component});
    // During the update phase the walk keeps its place: an object now behind it waits for the next frame,
    // as it would have had it been walked already.
    if (updating && index <= updateCursor) ++updateCursor;
    if (updating && object->serial < updateMadeBefore)
        ++updateEnd;  // one made before the phase: it lands among those the phase walks
}

void Scene::UpdateComponents() {
    // Members that left a cloud since the last frame are back in the walks for this one.
    RereadClouds();
    // Objects made during the phase come last in the list (it is in creation order), and wait for
    // the next frame.
    updating = true;
    updateEnd = updateList.size();
    updateMadeBefore = nextObjectSerial;
    for (updateCursor = 0; updateCursor < updateEnd; ++updateCursor) {
        const UpdateEntry entry = updateList[updateCursor];
        SceneObject* object = entry.object;
        if (object->destroyedObject || !object->activeInHierarchy()) continue;
        Component* sole = entry.sole;
        if (!sole) {
            UpdateFrom(object, 0);
            continue;
        }
        // As the walk over the object's list would, without the list: the others do nothing each frame.
        if (sole->enabled) {
            if (!sole->started) {
                sole->started = true;
                sole->Start();
                if (object->destroyedObject) continue;
            }
            sole->Update();
        }
        if (updateList[updateCursor].sole != sole && !object->destroyedObject) {
            // It got another per-frame component meanwhile: that one runs now too, after this one.
            const auto& list = object->components;
            for (size_t c = 0; c < list.size(); ++c) {
                if (list[c].get() == sole) {
                    UpdateFrom(object, c + 1);
                    break;
                }
            }
        }
    }
    updating = false;
}

void Scene::UpdateFrom(SceneObject* object, size_t first) {
    for (size_t c = first; c < object->components.size() && !object->destroyedObject; ++c) {
        Component* component = object->components[c].get();
        if (!component->enabled) continue;
        if (!component->started) {
            component->started = true;
            component->Start();
            if (object->destroyedObject) break;
        }
        component->Update();
    }
}
