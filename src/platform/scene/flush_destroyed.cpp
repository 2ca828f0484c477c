#include "platform/scene/scene.h"

#include <algorithm>

namespace {

// Freed objects kept for reuse, at most (a cloud of the largest picture has some 44,000).
constexpr size_t RECYCLED_OBJECTS = 65536;

}  // namespace

void Scene::FlushDestroyed() {
    // An OnDestroy may destroy more, or add to what is going: drain until nothing is left.
    while (!componentsToRemove.empty() || pendingDestroyed > 0) {
        RemoveQueuedComponents();
        FreeDestroyedObjects();
    }
}

void Scene::RemoveQueuedComponents() {
    bool rendererKind = false;
    // By index: an OnDestroy may queue more.
    for (size_t i = 0; i < componentsToRemove.size(); ++i) {
        Component* component = componentsToRemove[i];
        SceneObject* owner = component->gameObject;
        if (!owner || owner->destroyedObject) continue;  // goes with its object
        component->OnDestroy();
        auto& list = owner->components;
        const auto found = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; });
        if (found == list.end()) continue;
        rendererKind = rendererKind || component->componentKind != ComponentKind::Behaviour;
        if (component->perFrame && owner->inUpdateList) {
            if (UpdateEntry* entry = FindUpdateEntry(owner)) entry->sole = nullptr;
        }
        removedComponents.push_back(std::move(*found));
        list.erase(found);
    }
    componentsToRemove.clear();
    if (rendererKind) {
        for (KindList& kind : kinds)
            std::erase_if(kind.entries, [](const KindEntry& e) { return e.component->removed; });
    }
    RereadClouds();
    removedComponents.clear();
}

void Scene::FreeDestroyedObjects() {
    if (pendingDestroyed == 0) return;
    pendingDestroyed = 0;
    // The list of the last round is reused: freeing a list of tens of thousands would make the heap
    // merge every small block just freed.
    std::vector<std::unique_ptr<SceneObject>> dead;
    dead.swap(spareDead);
    std::vector<SceneObject*> handlers;
    handlers.swap(spareHandlers);
    size_t kept = 0;
    for (auto& o : objects) {
        if (!o->destroyedObject) {
            objects[kept++] = std::move(o);
            continue;
        }
        if (o->destroyHandlers) handlers.push_back(o.get());
        dead.push_back(std::move(o));
    }
    objects.resize(kept);
    for (SceneObject* o : handlers) {
        // By index: an OnDestroy may add a component to its own object.
        for (size_t c = 0; c < o->components.size(); ++c) o->components[c]->OnDestroy();
    }
    handlers.clear();
    spareHandlers.swap(handlers);
    // What an OnDestroy queued on an object that is going has had its OnDestroy with it.
    std::erase_if(componentsToRemove,
                  [](const Component* c) { return c->gameObject && c->gameObject->destroyedObject; });
    // The registers forget the objects before they are freed (an OnDestroy may have destroyed more:
    // those are forgotten now too and freed in the next round).
    std::erase_if(updateList, [](const UpdateEntry& u) { return u.object->destroyedObject; });
    for (KindList& kind : kinds)
        std::erase_if(kind.entries, [](const KindEntry& e) { return e.object->destroyedObject; });
    RereadClouds();
    for (auto& o : dead) {
        o->components.clear();  // their destructors end whatever tasks are left
        if (POOLED_SCENE_BLOCKS && recycled.size() < RECYCLED_OBJECTS) {
            // Kept for the next objects with the room of their lists, which are then not freed again.
            o->Recycle();
            recycled.push_back(std::move(o));
        }
    }
    dead.clear();
    spareDead.swap(dead);
}

void Scene::DestroyScreenObjects() {
    for (const auto& o : objects) {
        if (!o->parentObject && !o->appWideObject) Destroy(o.get());
    }
    FlushDestroyed();
}

void Scene::DestroyEverything() {
    for (const auto& o : objects) {
        if (!o->parentObject) Destroy(o.get());
    }
    FlushDestroyed();
}
