#include "platform/scene/scene.h"

#include <algorithm>

#include "platform/scene/piece_cloud.h"

namespace {

// Beside CreateObject, so that making an object takes its block without a call. Lives as long as the
// process, as the pools by size do.
BlockPool& ObjectPool() {
    // A whole number of cache lines a block, each block starting a line.
    static BlockPool* pool = new BlockPool((sizeof(SceneObject) + 63) / 64 * 64);
    return *pool;
}

}  // namespace

void* SceneObject::operator new(size_t size) {
    if (!POOLED_SCENE_BLOCKS || size > sizeof(SceneObject)) return ::operator new(size);
    return ObjectPool().Take();
}

void SceneObject::operator delete(void* block, size_t size) noexcept {
    if (!POOLED_SCENE_BLOCKS || size > sizeof(SceneObject)) return ::operator delete(block);
    ObjectPool().Give(block);
}

Scene& Scene::Current() {
    static Scene scene;
    return scene;
}

SceneObject* Scene::CreateObject(const std::string& name, SceneObject* parent) {
    if (!recycled.empty()) {
        objects.push_back(std::move(recycled.back()));
        recycled.pop_back();
    } else {
        objects.push_back(std::make_unique<SceneObject>());
    }
    SceneObject* object = objects.back().get();
    object->scene = this;
    object->serial = nextObjectSerial++;
    object->name = name;
    if (parent) object->SetParent(parent, false);
    return object;
}

// Beside Attached: adding a component is where an object meets the scene's registers.
void SceneObject::Attach(std::unique_ptr<Component> component, bool perFrame, bool onDestroy) {
    Component* added = component.get();
    added->gameObject = this;
    added->perFrame = perFrame;
    destroyHandlers = destroyHandlers || onDestroy;
    componentTasks = componentTasks || added->startedTasks;
    components.push_back(std::move(component));
    if (scene) scene->Attached(this, added);
    added->Awake();
}

void Scene::Attached(SceneObject* object, Component* component) {
    component->serial = nextComponentSerial++;
    if (component->perFrame) {
        if (!object->inUpdateList) {
            AddToUpdateList(object, component);
        } else if (UpdateEntry* entry = FindUpdateEntry(object)) {
            entry->sole = nullptr;  // a second one: the object's list is walked
        }
    }
    if (component->componentKind == ComponentKind::Behaviour) return;
    KindList& list = kinds[static_cast<size_t>(component->componentKind) - 1];
    // Added to an object made before the last one listed: the list wants sorting before its next walk.
    if (!list.entries.empty() && list.entries.back().objectSerial > object->serial) list.sorted = false;
    list.entries.push_back({component, object, object->serial, component->serial});
}

void Scene::SortKind(KindList& list) {
    std::sort(list.entries.begin(), list.entries.end(), [](const KindEntry& a, const KindEntry& b) {
        return a.objectSerial != b.objectSerial ? a.objectSerial < b.objectSerial
                                                : a.componentSerial < b.componentSerial;
    });
    list.sorted = true;
}

SceneObject* Scene::Find(const std::string& name) const {
    for (const auto& o : objects) {
        if (!o->destroyedObject && o->name == name) return o.get();
    }
    return nullptr;
}

SceneObject* Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
    // Taken first: the copy may be placed under the original itself.
    const size_t children = original.childObjects.size();
    SceneObject* copy = CreateObject(original.name, parent);
    copy->activeSelf = original.activeSelf;
    copy->localPosition = original.localPosition;
    copy->localRotation = original.localRotation;
    copy->localScale = original.localScale;
    copy->opacity = original.opacity;
    for (const auto& component : original.components) {
        if (auto cloned = component->Clone()) copy->AddClonedComponent(std::move(cloned));
    }
    for (size_t i = 0; i < children; ++i) Instantiate(*original.childObjects[i], copy);
    return copy;
}

void Scene::PauseNotice(bool paused) {
    // By index: a handler may create objects or add components. Those made now are not told.
    const size_t count = objects.size();
    for (size_t i = 0; i < count; ++i) {
        SceneObject* o = objects[i].get();
        if (o->destroyedObject) continue;
        const size_t components = o->components.size();
        for (size_t c = 0; c < components; ++c) o->components[c]->OnApplicationPause(paused);
    }
}

void Scene::CloudMemberChanged() {
    for (PieceCloud* cloud : clouds) cloud->Refresh();
}

void Scene::RereadClouds() {
    for (PieceCloud* cloud : clouds) {
        if (cloud->stale) cloud->Reread();
    }
}
