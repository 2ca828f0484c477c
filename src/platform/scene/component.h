#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "platform/runtime/task.h"
#include "platform/scene/scene_blocks.h"

class Scene;
class SceneObject;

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
    // A mesh of a PieceCloud tells the cloud that it changed.
    void TellCloud();

private:
    friend class Scene;
    friend class SceneObject;
    friend class PieceCloud;
    bool started = false;
    bool cloudMember = false;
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
