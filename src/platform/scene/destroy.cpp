/*
 * Takes objects and components out of use at once and leaves the freeing to Scene::FlushDestroyed.
 * Destroy cuts an object from its parent, then DestroyTree marks its whole subtree;
 * DestroyChildren does this for many siblings in one pass. A component is only flagged, switched
 * off and queued, so its owner's list keeps it until the flush.
 */
#include "platform/scene/scene.h"

#include <algorithm>

#include "platform/runtime/scheduler.h"

void Scene::DestroyTree(SceneObject* object) {
    object->destroyedObject = true;
    ++pendingDestroyed;
    if (object->cloudMember) CloudMemberChanged();
    if (object->componentTasks) {
        for (const auto& component : object->components) {
            if (component->startedTasks) Scheduler::Instance().EndTasksOf(component.get());
        }
    }
    for (SceneObject* child : object->childObjects) DestroyTree(child);
}

void Scene::Destroy(SceneObject* object) {
    if (!object || object->destroyedObject) return;
    if (object->parentObject) {
        auto& siblings = object->parentObject->childObjects;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
        object->parentObject = nullptr;
    }
    DestroyTree(object);
}

void Scene::DestroyChildren(SceneObject* parent, const std::vector<const SceneObject*>& keep, bool worldPositionStays) {
    if (!parent) return;
    // A kept object may lie deeper: what is kept is the child of `parent` it lies under.
    std::vector<const SceneObject*> keptChildren;
    for (const SceneObject* k : keep) {
        while (k && k->parentObject != parent) k = k->parentObject;
        // With a grandchild G under child C in `keep`, the climb ends at C and C stays. An object
        // that is not below `parent` climbs to null and keeps nothing.
        if (k) keptChildren.push_back(k);
    }
    const glm::mat4 parentWorld = worldPositionStays ? parent->localToWorldMatrix() : glm::mat4(1.0f);
    const glm::quat parentRotation = worldPositionStays ? parent->rotation() : glm::quat(1, 0, 0, 0);
    auto& children = parent->childObjects;
    size_t kept = 0;
    for (SceneObject* child : children) {
        if (std::find(keptChildren.begin(), keptChildren.end(), child) != keptChildren.end()) {
            // Packs the list in place: `kept` never passes the slot being read. From A, B, C with
            // B kept, B moves to slot 0 and the list shrinks to 1.
            children[kept++] = child;
            continue;
        }
        child->parentObject = nullptr;
        if (worldPositionStays) {
            child->localPosition = glm::vec3(parentWorld * glm::vec4(child->localPosition, 1.0f));
            child->localRotation = parentRotation * child->localRotation;
        }
        if (!child->destroyedObject) DestroyTree(child);
    }
    children.resize(kept);
}

void Scene::Destroy(Component* component) {
    if (!component || component->removed) return;
    // Set before queueing, so a second call returns early and OnDestroy is not run twice from the
    // queue.
    component->removed = true;
    component->enabled = false;
    if (component->cloudMember) CloudMemberChanged();
    Scheduler::Instance().EndTasksOf(component);
    componentsToRemove.push_back(component);
}
