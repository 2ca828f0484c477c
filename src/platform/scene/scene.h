#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/runtime/task.h"

class SceneObject;

// Behaviour attached to a scene object. Awake runs when it is added, Start before its first
// Update, OnDestroy when its object goes. Tasks it starts end with it.
class Component {
public:
    SceneObject* gameObject = nullptr;
    bool enabled = true;

    Component() = default;
    // A copy takes the settings only: it belongs to no object, has not started, has no events.
    Component(const Component& other) : enabled(other.enabled) {}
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
        const auto found = animationEvents.find(eventName);
        if (found == animationEvents.end())
            return false;
        // A copy runs: the method may register another under its own name.
        const std::function<void()> method = found->second;
        method();
        return true;
    }
    // Makes a method reachable from animation events under `eventName`.
    void RegisterAnimationEvent(const std::string& eventName, std::function<void()> method) {
        animationEvents[eventName] = std::move(method);
    }

    void StartCoroutine(Task task);

private:
    friend class Scene;
    bool started = false;
    bool removed = false;
    std::map<std::string, std::function<void()>> animationEvents;
};

// One object of the scene: a name, an active flag, a place in the hierarchy, a transform
// (position, rotation as a quaternion, scale) and components.
// Angles are in degrees; Euler angles (x, y, z) turn first about z, then x, then y, about fixed
// axes; +z is forward.
class SceneObject {
public:
    std::string name;
    bool activeSelf = true;

    glm::vec3 localPosition{0, 0, 0};
    glm::quat localRotation{1, 0, 0, 0};
    glm::vec3 localScale{1, 1, 1};
    // Multiplies what the object's renderers draw (animated by opacity tweens).
    float opacity = 1.0f;

    SceneObject* parent() const { return parentObject; }
    const std::vector<SceneObject*>& children() const { return childObjects; }
    bool activeInHierarchy() const;
    bool appWide() const { return appWideObject; }
    bool destroyed() const { return destroyedObject; }

    void SetParent(SceneObject* newParent, bool worldPositionStays = true);
    // Survives screen loads (only for objects at the root).
    void MarkAppWide();

    glm::vec3 position() const;
    void SetPosition(glm::vec3 world);
    glm::quat rotation() const;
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

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* added = component.get();
        added->gameObject = this;
        components.push_back(std::move(component));
        added->Awake();
        return added;
    }
    Component* AddClonedComponent(std::unique_ptr<Component> component) {
        Component* added = component.get();
        added->gameObject = this;
        components.push_back(std::move(component));
        added->Awake();
        return added;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components) {
            if (auto* found = dynamic_cast<T*>(c.get()))
                return found;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

private:
    friend class Scene;
    SceneObject* parentObject = nullptr;
    std::vector<SceneObject*> childObjects;
    std::vector<std::unique_ptr<Component>> components;
    bool appWideObject = false;
    bool destroyedObject = false;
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
    // Ends the component's tasks at once; the component is removed from its object after the frame.
    void Destroy(Component* component);
    SceneObject* Find(const std::string& name) const;
    size_t ObjectCount() const { return objects.size(); }

    // The update phase: Start (once) and Update of live components, in creation order.
    void UpdateComponents();
    // Every live object that is active in the hierarchy, in creation order.
    template <typename F>
    void ForEachLive(F&& visit) {
        for (const auto& o : objects) {
            if (!o->destroyedObject && o->activeInHierarchy())
                visit(*o);
        }
    }
    void PauseNotice(bool paused);
    // Frees what was destroyed this frame.
    void FlushDestroyed();
    // Destroys every object that is not app-wide (a screen change), then frees them.
    void DestroyScreenObjects();
    void DestroyEverything();

private:
    void DestroyTree(SceneObject* object);
    void RemoveQueuedComponents();
    void FreeDestroyedObjects();
    std::vector<std::unique_ptr<SceneObject>> objects;
    size_t pendingDestroyed = 0;
    std::vector<Component*> componentsToRemove;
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
        if (instance == this)
            instance = nullptr;
    }
};
