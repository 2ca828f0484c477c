/*
 * Keeps an object's place in the hierarchy and converts between local and world space. Only local
 * values are stored: world positions, rotations and matrices are worked out from the parent chain
 * on each call, and the world setters convert back through the parent. The setters and SetParent
 * finish by telling the scene when the object belongs to a cloud.
 */
#include "platform/scene/scene_object.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/scene.h"

namespace {

// Recurses to the root with nothing cached, so the cost grows with depth and the parent chain must
// never form a loop.
glm::mat4 WorldMatrix(const SceneObject& o) {
    return o.parent() ? SceneObject::ComposeAffine(WorldMatrix(*o.parent()), o.localMatrix()) : o.localMatrix();
}

glm::quat FromEuler(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// fmod keeps the sign, so -30 stays -30 and then becomes 330. A tiny negative such as -1e-9 plus
// 360 rounds to 360.0f, which the last line turns into 0.
float Wrap360(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

// The Euler angles of a rotation R = Ry * Rx * Rz, each in [0, 360).
glm::vec3 ToEuler(glm::quat q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));  // m[column][row]
    // This element is -sin x; rounding can push it just past 1, where asin would give NaN.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    // asin answers within -90 to 90, so angles may read back differently from how they were set:
    // (120, 0, 0) comes back as (60, 180, 180), the same rotation.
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

// The world place is read first, because it depends on the old parent. The object goes last among
// its new siblings, even when the parent is the same one. Only position and rotation can be held;
// localScale is left as it is, so the size in the world follows the new parent.
void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    const glm::vec3 worldPosition = position();
    const glm::quat worldRotation = rotation();
    if (parentObject) {
        auto& siblings = parentObject->childObjects;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parentObject = newParent;
    if (newParent) newParent->childObjects.push_back(this);
    CloudMemberMoved();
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
    CloudMemberMoved();
}

void SceneObject::SetRotation(glm::quat world) {
    // Rotations are unit quaternions: the conjugate is the inverse.
    localRotation = parentObject ? glm::conjugate(parentObject->rotation()) * world : world;
    CloudMemberMoved();
}

void SceneObject::CloudMemberMoved() {
    if (cloudMember && scene) scene->CloudMemberChanged();
}

glm::vec3 SceneObject::localEulerAngles() const { return ToEuler(localRotation); }
void SceneObject::SetLocalEulerAngles(glm::vec3 degrees) {
    localRotation = FromEuler(degrees);
    CloudMemberMoved();
}
glm::vec3 SceneObject::eulerAngles() const { return ToEuler(rotation()); }
void SceneObject::SetEulerAngles(glm::vec3 degrees) { SetRotation(FromEuler(degrees)); }
glm::quat SceneObject::EulerRotation(glm::vec3 degrees) { return FromEuler(degrees); }

glm::quat SceneObject::ForwardRotation(glm::vec3 forward, glm::vec3 up) {
    const glm::vec3 z = glm::normalize(forward);
    glm::vec3 x = glm::cross(up, z);
    // With `up` along `forward` the cross product vanishes, so another axis stands in: for forward
    // (0, 1, 0) it is +x, which gives x = (0, 0, 1). `forward` itself must not have zero length.
    if (glm::length(x) < 1e-6f) x = glm::cross(std::fabs(z.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), z);
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

void SceneObject::SetForward(glm::vec3 forward, glm::vec3 up) { SetRotation(ForwardRotation(forward, up)); }

void SceneObject::RotateAround(glm::vec3 point, glm::vec3 axis, float degrees) {
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // SetPosition leaves the rotation alone, so the order is free here. Normalizing keeps rounding
    // errors from building up over many small turns.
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

// Clearing the components destroys them, while clearing childObjects only drops pointers. The
// lists of the old parent and the children are not touched here.
void SceneObject::Recycle() {
    // Every field as a new object has it (the lists keep their room). The same fields in the same
    // order: a field added to SceneObject must be reset here too.
    struct Fields {
        SceneObject* parentObject;
        glm::quat localRotation;
        glm::vec3 localPosition, localScale;
        bool activeSelf, destroyedObject, inUpdateList, appWideObject, destroyHandlers, componentTasks, cloudMember;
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
    destroyedObject = inUpdateList = appWideObject = destroyHandlers = componentTasks = cloudMember = false;
    components.clear();
    name.clear();
    opacity = 1.0f;
    scene = nullptr;
    serial = 0;
    childObjects.clear();
}

glm::mat4 SceneObject::localToWorldMatrix() const { return WorldMatrix(*this); }

glm::vec3 SceneObject::TransformPoint(glm::vec3 local) const {
    return glm::vec3(WorldMatrix(*this) * glm::vec4(local, 1.0f));
}

// Needs an invertible matrix: no scale from this object up to the root may be zero.
glm::vec3 SceneObject::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(glm::inverse(WorldMatrix(*this)) * glm::vec4(world, 1.0f));
}
