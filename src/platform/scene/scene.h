#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/runtime/task.h"

class Scene;
class SceneObject;

// Blocks of up to a few hundred bytes from pools by size, larger ones from the heap (main thread only).
// A cloud makes and frees tens of thousands of small things at once: taking and giving back a block is a
// few instructions, and blocks taken one after another lie one after another.
void* TakeSceneBlock(size_t size);
void GiveSceneBlock(void* block, size_t size) noexcept;

// Small lists of scene data from those pools.
template <typename T>
struct SceneAllocator {
    using value_type = T;
    SceneAllocator() = default;
    template <typename U>
    SceneAllocator(const SceneAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(TakeSceneBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { GiveSceneBlock(p, n * sizeof(T)); }
    friend bool operator==(const SceneAllocator&, const SceneAllocator&) { return true; }
};
template <typename T>
using SceneList = std::vector<T, SceneAllocator<T>>;

// The components the renderer looks for. The scene keeps a list of each kind, so that the renderer
// never has to look through every object.
enum class ComponentKind : uint8_t { Behaviour, MeshRenderer, SpriteRenderer, SpriteMask };
constexpr size_t RENDERER_KINDS = 3;

// Behaviour attached to a scene object. Awake runs when it is added, Start before its first
// Update, OnDestroy when its object goes. Tasks it starts end with it.
class Component {
public:
    SceneObject* gameObject = nullptr;
    bool enabled = true;

    Component() = default;
    // A copy takes the settings only: it belongs to no object, has not started, has no events.
    Component(const Component& other) : enabled(other.enabled), componentKind(other.componentKind) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // A fresh copy of this component's settings for a copied object; none when it cannot copy.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // An animation event by name; true when this component has a method of that name.
    bool OnAnimationEvent(const std::string& eventName) {
        if (!animationEvents) return false;
        const auto found = animationEvents->find(eventName);
        if (found == animationEvents->end()) return false;
        // A copy runs: the method may register another under its own name.
        const std::function<void()> method = found->second;
        method();
        return true;
    }
    // Makes a method reachable from animation events under `eventName`.
    void RegisterAnimationEvent(const std::string& eventName, std::function<void()> method) {
        if (!animationEvents) animationEvents = std::make_unique<std::map<std::string, std::function<void()>>>();
        (*animationEvents)[eventName] = std::move(method);
    }

    void StartCoroutine(Task task);
    ComponentKind kind() const { return componentKind; }

    // Components come from the scene's pools: the per-frame walks read them in the order they were made.
    static void* operator new(size_t size) { return TakeSceneBlock(size); }
    static void operator delete(void* block, size_t size) noexcept { GiveSceneBlock(block, size); }
    static void* operator new(size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
    static void operator delete(void* block, std::align_val_t alignment) noexcept {
        ::operator delete(block, alignment);
    }

protected:
    explicit Component(ComponentKind kind) : componentKind(kind) {}

private:
    friend class Scene;
    friend class SceneObject;
    bool started = false;
    bool removed = false;
    // Set once it starts a task: only then may it have tasks to end when it goes.
    bool startedTasks = false;
    // Whether its class has a Start or an Update: a component without either is never visited by the
    // update phase.
    bool perFrame = true;
    ComponentKind componentKind = ComponentKind::Behaviour;
    uint64_t serial = 0;  // the order components were added in, over the whole scene
    std::unique_ptr<std::map<std::string, std::function<void()>>> animationEvents;  // most have none
};

// Whether T, or a class between it and Component, declares Start or Update. One it cannot see
// (private, or ambiguous) counts as declared.
template <typename T>
constexpr bool DeclaresFrameWork() {
    if constexpr (requires {
                      &T::Start;
                      &T::Update;
                  }) {
        return !std::is_same_v<decltype(&T::Start), void (Component::*)()> ||
               !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    } else {
        return true;
    }
}

// Whether T, or a class between it and Component, declares OnDestroy (counted as declared when hidden).
template <typename T>
constexpr bool DeclaresOnDestroy() {
    if constexpr (requires { &T::OnDestroy; }) {
        return !std::is_same_v<decltype(&T::OnDestroy), void (Component::*)()>;
    } else {
        return true;
    }
}

// One object of the scene: a name, an active flag, a place in the hierarchy, a transform
// (position, rotation as a quaternion, scale) and components.
// Angles are in degrees; Euler angles (x, y, z) turn first about z, then x, then y, about fixed
// axes; +z is forward.
class SceneObject {
    // The first cache line holds what the per-frame walks, and destroying, read of an object.
    SceneObject* parentObject = nullptr;

public:
    glm::quat localRotation{1, 0, 0, 0};
    glm::vec3 localPosition{0, 0, 0};
    glm::vec3 localScale{1, 1, 1};
    bool activeSelf = true;

private:
    bool destroyedObject = false;
    bool inUpdateList = false;  // has per-frame components, so the scene's update list names it
    bool appWideObject = false;
    // Whether any of its components has an OnDestroy, or has started tasks: freeing need not visit the
    // components of one that has neither.
    bool destroyHandlers = false;
    bool componentTasks = false;

public:
    // Multiplies what the object's renderers draw (animated by opacity tweens).
    float opacity = 1.0f;

private:
    SceneList<std::unique_ptr<Component>> components;

public:
    std::string name;

    // Objects come from a pool of blocks (main thread only), each starting a cache line, for the same
    // reasons as components.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

    SceneObject* parent() const { return parentObject; }
    const std::vector<SceneObject*>& children() const { return childObjects; }
    bool activeInHierarchy() const {
        for (const SceneObject* o = this; o; o = o->parentObject) {
            if (!o->activeSelf) return false;
        }
        return true;
    }
    // The object's opacity times its parents': what its renderers are drawn with.
    float opacityInHierarchy() const {
        float product = 1.0f;
        for (const SceneObject* o = this; o; o = o->parentObject) product *= o->opacity;
        return product;
    }
    bool appWide() const { return appWideObject; }
    bool destroyed() const { return destroyedObject; }

    void SetParent(SceneObject* newParent, bool worldPositionStays = true);
    // Survives screen loads (only for objects at the root).
    void MarkAppWide();

    glm::vec3 position() const;
    void SetPosition(glm::vec3 world);
    glm::quat rotation() const { return parentObject ? parentObject->rotation() * localRotation : localRotation; }
    void SetRotation(glm::quat world);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);
    glm::vec3 eulerAngles() const;
    // The rotation of Euler angles (degrees; z, then x, then y, about fixed axes).
    static glm::quat EulerRotation(glm::vec3 degrees);
    void SetEulerAngles(glm::vec3 degrees);
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    // Points +z along `forward`, keeping +y as close to `up` as it can.
    void SetForward(glm::vec3 forward, glm::vec3 up = glm::vec3(0, 1, 0));
    // Turns the object (place and rotation) by `degrees` about `axis` through the world point.
    void RotateAround(glm::vec3 point, glm::vec3 axis, float degrees);
    glm::vec3 TransformPoint(glm::vec3 local) const;
    // Local to world: the parents' transforms after this object's own.
    glm::mat4 localToWorldMatrix() const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    // Translation, then rotation, then scale: one level of localToWorldMatrix.
    glm::mat4 localMatrix() const;
    // A parent's world matrix times a child's local one (both affine): how localToWorldMatrix goes down
    // the hierarchy. The first three columns depend on the first three columns of both only.
    static glm::mat4 ComposeAffine(const glm::mat4& parentWorld, const glm::mat4& local) {
        glm::mat4 r;
        for (int c = 0; c < 3; ++c) {
            r[c] = parentWorld[0] * local[c][0] + parentWorld[1] * local[c][1] + parentWorld[2] * local[c][2];
        }
        r[3] =
            parentWorld[0] * local[3][0] + parentWorld[1] * local[3][1] + parentWorld[2] * local[3][2] + parentWorld[3];
        return r;
    }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* added = component.get();
        Attach(std::move(component), DeclaresFrameWork<T>(), DeclaresOnDestroy<T>());
        return added;
    }
    // What a copy brings: its class is not known here, so it counts as having per-frame work.
    Component* AddClonedComponent(std::unique_ptr<Component> component) {
        Component* added = component.get();
        Attach(std::move(component), true, true);
        return added;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components) {
            if (auto* found = dynamic_cast<T*>(c.get())) return found;
        }
        return nullptr;
    }
    const SceneList<std::unique_ptr<Component>>& Components() const { return components; }

private:
    friend class Scene;
    friend class Component;
    void Attach(std::unique_ptr<Component> component, bool perFrame, bool onDestroy);
    // Back to a new object's state, keeping the room of its lists.
    void Recycle();
    Scene* scene = nullptr;
    uint64_t serial = 0;  // creation order
    std::vector<SceneObject*> childObjects;
};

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
    void PauseNotice(bool paused);
    // Frees what was destroyed this frame.
    void FlushDestroyed();
    // Destroys every object that is not app-wide (a screen change), then frees them.
    void DestroyScreenObjects();
    void DestroyEverything();

private:
    friend class SceneObject;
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
