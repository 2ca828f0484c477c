#include "platform/scene/scene.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/runtime/scheduler.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool POOLED = false;  // every block from the heap, so that the sanitizer sees each one's life
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool POOLED = false;
#else
constexpr bool POOLED = true;
#endif
#else
constexpr bool POOLED = true;
#endif

// Blocks of one size cut from large chunks and reused through a list of free ones: taking and giving
// back are a few instructions, and blocks taken one after another lie one after another. The chunks
// are kept for the next blocks and never given back.
class BlockPool {
public:
    explicit BlockPool(size_t blockSize) : size(blockSize) {}
    void* Take() {
        if (!free) Grow();
        Node* block = free;
        free = block->next;
        return block;
    }
    void Give(void* block) {
        Node* node = static_cast<Node*>(block);
        node->next = free;
        free = node;
    }

private:
    struct Node {
        Node* next;
    };
    static constexpr size_t CHUNK = 64 * 1024;
    void Grow() {
        const size_t count = std::max<size_t>(16, CHUNK / size);
        char* chunk = static_cast<char*>(::operator new(size* count, std::align_val_t(64)));
        for (size_t i = count; i-- > 0;) Give(chunk + i * size);  // the first block is taken first
    }
    size_t size;
    Node* free = nullptr;
};

// Pools live as long as the process: objects may be freed by static destructors after any other static.
constexpr size_t POOL_STEP = 16, POOLED_UP_TO = 512;
// Freed objects kept for reuse, at most (a cloud of the largest picture has some 44,000).
constexpr size_t RECYCLED_OBJECTS = 65536;

BlockPool& PoolFor(size_t size) {
    static BlockPool* pools[POOLED_UP_TO / POOL_STEP + 1] = {};
    const size_t index = std::max<size_t>(1, (size + POOL_STEP - 1) / POOL_STEP);
    if (!pools[index]) pools[index] = new BlockPool(index * POOL_STEP);
    return *pools[index];
}

BlockPool& ObjectPool() {
    // A whole number of cache lines a block, each block starting a line.
    static BlockPool* pool = new BlockPool((sizeof(SceneObject) + 63) / 64 * 64);
    return *pool;
}

glm::mat4 WorldMatrix(const SceneObject& o) {
    return o.parent() ? SceneObject::ComposeAffine(WorldMatrix(*o.parent()), o.localMatrix()) : o.localMatrix();
}

glm::quat FromEuler(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

float Wrap360(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

// The Euler angles of a rotation R = Ry * Rx * Rz, each in [0, 360).
glm::vec3 ToEuler(glm::quat q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));  // m[column][row]
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: z and y turn about the same axis; put it all in y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return glm::vec3(Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z)));
}

}  // namespace

void* TakeSceneBlock(size_t size) {
    if (!POOLED || size > POOLED_UP_TO) return ::operator new(size);
    return PoolFor(size).Take();
}

void GiveSceneBlock(void* block, size_t size) noexcept {
    if (!block) return;
    if (!POOLED || size > POOLED_UP_TO) return ::operator delete(block);
    PoolFor(size).Give(block);
}

void* SceneObject::operator new(size_t size) {
    if (!POOLED || size > sizeof(SceneObject)) return ::operator new(size);
    return ObjectPool().Take();
}

void SceneObject::operator delete(void* block, size_t size) noexcept {
    if (!POOLED || size > sizeof(SceneObject)) return ::operator delete(block);
    ObjectPool().Give(block);
}

Component::~Component() {
    if (startedTasks) Scheduler::Instance().EndTasksOf(this);
}

void Component::StartCoroutine(Task task) {
    startedTasks = true;
    if (gameObject) gameObject->componentTasks = true;
    Scheduler::Instance().Start(std::move(task), this);
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    const glm::vec3 worldPosition = position();
    const glm::quat worldRotation = rotation();
    if (parentObject) {
        auto& siblings = parentObject->childObjects;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parentObject = newParent;
    if (newParent) newParent->childObjects.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
    }
}

void SceneObject::MarkAppWide() {
    if (parentObject) SetParent(nullptr, true);
    appWideObject = true;
}

glm::vec3 SceneObject::position() const {
    return parentObject ? parentObject->TransformPoint(localPosition) : localPosition;
}

void SceneObject::SetPosition(glm::vec3 world) {
    localPosition = parentObject ? parentObject->InverseTransformPoint(world) : world;
}

void SceneObject::SetRotation(glm::quat world) {
    // Rotations are unit quaternions: the conjugate is the inverse.
    localRotation = parentObject ? glm::conjugate(parentObject->rotation()) * world : world;
}

glm::vec3 SceneObject::localEulerAngles() const { return ToEuler(localRotation); }
void SceneObject::SetLocalEulerAngles(glm::vec3 degrees) { localRotation = FromEuler(degrees); }
glm::vec3 SceneObject::eulerAngles() const { return ToEuler(rotation()); }
void SceneObject::SetEulerAngles(glm::vec3 degrees) { SetRotation(FromEuler(degrees)); }
glm::quat SceneObject::EulerRotation(glm::vec3 degrees) { return FromEuler(degrees); }

void SceneObject::SetForward(glm::vec3 forward, glm::vec3 up) {
    const glm::vec3 z = glm::normalize(forward);
    glm::vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) x = glm::cross(std::fabs(z.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), z);
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    SetRotation(glm::quat_cast(glm::mat3(x, y, z)));
}

void SceneObject::RotateAround(glm::vec3 point, glm::vec3 axis, float degrees) {
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    SetPosition(point + turn * (position() - point));
    SetRotation(glm::normalize(turn * rotation()));
}

glm::mat4 SceneObject::localMatrix() const {
    glm::mat4 m = glm::mat4_cast(localRotation);
    m[0] *= localScale.x;
    m[1] *= localScale.y;
    m[2] *= localScale.z;
    m[3] = glm::vec4(localPosition, 1.0f);
    return m;
}

void SceneObject::Recycle() {
    // Every field as a new object has it (the lists keep their room). The same fields in the same
    // order: a field added to SceneObject must be reset here too.
    struct Fields {
        SceneObject* parentObject;
        glm::quat localRotation;
        glm::vec3 localPosition, localScale;
        bool activeSelf, destroyedObject, inUpdateList, appWideObject, destroyHandlers, componentTasks;
        float opacity;
        SceneList<std::unique_ptr<Component>> components;
        std::string name;
        Scene* scene;
        uint64_t serial;
        std::vector<SceneObject*> childObjects;
    };
    static_assert(sizeof(Fields) == sizeof(SceneObject), "a field added to SceneObject must be reset here too");
    parentObject = nullptr;
    localRotation = glm::quat(1, 0, 0, 0);
    localPosition = glm::vec3(0);
    localScale = glm::vec3(1);
    activeSelf = true;
    destroyedObject = inUpdateList = appWideObject = destroyHandlers = componentTasks = false;
    components.clear();
    name.clear();
    opacity = 1.0f;
    scene = nullptr;
    serial = 0;
    childObjects.clear();
}

glm::mat4 SceneObject::localToWorldMatrix() const { return WorldMatrix(*this); }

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

glm::vec3 SceneObject::TransformPoint(glm::vec3 local) const {
    return glm::vec3(WorldMatrix(*this) * glm::vec4(local, 1.0f));
}

glm::vec3 SceneObject::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(glm::inverse(WorldMatrix(*this)) * glm::vec4(world, 1.0f));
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

void Scene::SortKind(KindList& list) {
    std::sort(list.entries.begin(), list.entries.end(), [](const KindEntry& a, const KindEntry& b) {
        return a.objectSerial != b.objectSerial ? a.objectSerial < b.objectSerial
                                                : a.componentSerial < b.componentSerial;
    });
    list.sorted = true;
}

void Scene::DestroyTree(SceneObject* object) {
    object->destroyedObject = true;
    ++pendingDestroyed;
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
        if (k) keptChildren.push_back(k);
    }
    const glm::mat4 parentWorld = worldPositionStays ? parent->localToWorldMatrix() : glm::mat4(1.0f);
    const glm::quat parentRotation = worldPositionStays ? parent->rotation() : glm::quat(1, 0, 0, 0);
    auto& children = parent->childObjects;
    size_t kept = 0;
    for (SceneObject* child : children) {
        if (std::find(keptChildren.begin(), keptChildren.end(), child) != keptChildren.end()) {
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
    component->removed = true;
    component->enabled = false;
    Scheduler::Instance().EndTasksOf(component);
    componentsToRemove.push_back(component);
}

SceneObject* Scene::Find(const std::string& name) const {
    for (const auto& o : objects) {
        if (!o->destroyedObject && o->name == name) return o.get();
    }
    return nullptr;
}

void Scene::UpdateComponents() {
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
    for (auto& o : dead) {
        o->components.clear();  // their destructors end whatever tasks are left
        if (POOLED && recycled.size() < RECYCLED_OBJECTS) {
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
