#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/component.h"
#include "platform/scene/scene_blocks.h"

class Scene;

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
    bool cloudMember = false;  // a holder or piece of a PieceCloud: what moves it tells the cloud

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
    // The world rotation SetForward gives.
    static glm::quat ForwardRotation(glm::vec3 forward, glm::vec3 up);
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
    friend class PieceCloud;
    void CloudMemberMoved();
    void Attach(std::unique_ptr<Component> component, bool perFrame, bool onDestroy);
    // Back to a new object's state, keeping the room of its lists.
    void Recycle();
    Scene* scene = nullptr;
    uint64_t serial = 0;  // creation order
    std::vector<SceneObject*> childObjects;
};
