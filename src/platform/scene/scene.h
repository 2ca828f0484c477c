#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/scene_blocks.h"
#include "platform/scene/scene_object.h"

class PieceCloud;

// Every object of the running app, in creation order. Objects are owned here; destroying one
// takes it (and its subtree) out of the hierarchy at once and frees it after the frame's updates.
class Scene {
public:
    // A function that builds an object (with its components) under a parent.
    using Template = std::function<SceneObject*(SceneObject* parent)>;

    static Scene& Current();

    SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const Template& objectTemplate, SceneObject* parent = nullptr) {
        return objectTemplate(parent);
    }
    // A copy of a stored subtree (names, flags, transforms and the components that can copy
    // themselves), placed under `parent` with the original's local transform.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    void Destroy(SceneObject* object);
    // Destroy on every child of `parent` but those kept (and their ancestors below `parent`), in one pass.
    // With `worldPositionStays`, each keeps its world placement as it leaves the hierarchy, as
    // SetParent(nullptr) would.
    void DestroyChildren(SceneObject* parent, const std::vector<const SceneObject*>& keep,
                         bool worldPositionStays = false);
    // Ends the component's tasks at once; the component is removed from its object after the frame.
    void Destroy(Component* component);
    SceneObject* Find(const std::string& name) const;
    size_t ObjectCount() const { return objects.size(); }

    // The update phase: Start (once) and Update of live components, in creation order.
    void UpdateComponents();
    // Every live object that is active in the hierarchy, in creation order.
    template <typename F>
    void ForEachLive(F&& visit) {
        for (size_t i = 0; i < objects.size(); ++i) {
            SceneObject* o = objects[i].get();
            if (!o->destroyedObject && o->activeInHierarchy()) visit(*o);
        }
    }
    // For each live object active in the hierarchy that has a T (a renderer-facing kind), in creation
    // order: the object and its first T, as GetComponent<T> finds it. `visit` must not add or remove
    // components.
    template <typename T, typename F>
    void ForEachLiveWith(F&& visit) {
        KindList& list = kinds[static_cast<size_t>(T::KIND) - 1];
        if (!list.sorted) SortKind(list);
        const SceneObject* previous = nullptr;
        for (const KindEntry& e : list.entries) {
            if (e.object == previous) continue;  // a later one on the same object
            previous = e.object;
            if (!e.object->destroyedObject && e.object->activeInHierarchy())
                visit(*e.object, *static_cast<T*>(e.component));
        }
    }
    // The clouds kept as data (PieceCloud), in the order they were gathered.
    const std::vector<PieceCloud*>& Clouds() const { return clouds; }
    void PauseNotice(bool paused);
    // Frees what was destroyed this frame.
    void FlushDestroyed();
    // Destroys every object that is not app-wide (a screen change), then frees them.
    void DestroyScreenObjects();
    void DestroyEverything();

private:
    friend class SceneObject;
    friend class Component;
    friend class PieceCloud;
    struct KindEntry {
        Component* component;
        SceneObject* object;
        uint64_t objectSerial, componentSerial;
    };
    struct KindList {
        std::vector<KindEntry> entries;
        bool sorted = true;
    };

    void Attached(SceneObject* object, Component* component);
    void AddToUpdateList(SceneObject* object, Component* component);
    void UpdateFrom(SceneObject* object, size_t first);
    static void SortKind(KindList& list);
    void DestroyTree(SceneObject* object);
    void RemoveQueuedComponents();
    void FreeDestroyedObjects();
    // A member of some cloud was moved, destroyed or edited: the clouds read their members again.
    void CloudMemberChanged();
    // While what went is still allocated: the clouds let go of it.
    void RereadClouds();
    std::vector<PieceCloud*> clouds;

    std::vector<std::unique_ptr<SceneObject>> objects;
    // The objects with per-frame components, in creation order: the update phase walks these only.
    struct UpdateEntry {
        SceneObject* object;
        Component* sole;  // its only per-frame component, while it has only one: called without its list
    };
    UpdateEntry* FindUpdateEntry(const SceneObject* object);
    std::vector<UpdateEntry> updateList;
    // While the update phase runs: where it is, and where the objects made during it begin.
    size_t updateCursor = 0, updateEnd = 0;
    uint64_t updateMadeBefore = 0;
    bool updating = false;
    KindList kinds[RENDERER_KINDS];
    uint64_t nextObjectSerial = 1, nextComponentSerial = 1;
    size_t pendingDestroyed = 0;
    std::vector<Component*> componentsToRemove;
    std::vector<std::unique_ptr<Component>> removedComponents;  // freed once the registers forget them
    std::vector<std::unique_ptr<SceneObject>> spareDead;
    std::vector<SceneObject*> spareHandlers;
    std::vector<std::unique_ptr<SceneObject>> recycled;
};

// Base of app-wide singletons: the first instance marks its object app-wide; a later duplicate
// removes its own object.
template <typename T>
class AppWideComponent : public Component {
public:
    static inline T* instance = nullptr;

    void Awake() override {
        if (instance && instance != this) {
            Scene::Current().Destroy(gameObject);
            return;
        }
        instance = static_cast<T*>(this);
        gameObject->MarkAppWide();
    }
    ~AppWideComponent() override {
        if (instance == this) instance = nullptr;
    }
};
