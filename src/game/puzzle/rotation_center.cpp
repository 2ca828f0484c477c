#include "game/puzzle/rotation_center.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "game/game_state.h"
#include "game/player_settings.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/screen.h"
#include "platform/input/keyboard.h"
#include "platform/input/pointer.h"
#include "platform/runtime/engine.h"
#include "vector_import/mesh/runtime_import.h"

namespace {

bool Tutorial() { return GlobalGameState::gameMode == GlobalGameState::GameMode::Tutorial; }

// The turn amounts are tuned per frame at this rate; other rates replay the same filter in as many
// of these frames as the real one lasted, so that a swipe turns the cloud by the distance swiped.
constexpr double REFERENCE_FRAME = 1.0 / 60.0;
// After a stall (a slow frame, the app coming back) the cloud moves as if this much time had passed.
constexpr double LONGEST_FRAME = 0.1;

double ReferenceFrames(double dt) { return std::clamp(dt, 1e-4, LONGEST_FRAME) / REFERENCE_FRAME; }

// Coasting: the turn amount shrinks by (1 - inertia) and is applied, once per reference frame.
// Returns the turn for `frames` of them and leaves the amount where the last one left it.
float CoastStep(float& amount, float inertia, double frames) {
    const double keep = 1.0 - std::clamp(static_cast<double>(inertia), 0.0, 1.0);
    const double kept = std::pow(keep, frames);
    const double turned = keep >= 1.0 ? amount * frames : amount * keep * (1.0 - kept) / (1.0 - keep);
    amount = static_cast<float>(amount * kept);
    return static_cast<float>(turned);
}

// Dragging: amount <- Lerp(amount, target, smooth) * frame, once per reference frame, with the
// frame's target spread evenly over them. Returns the turn for `frames` of them.
float DragStep(float& amount, float target, float smooth, double frames) {
    const double s = std::clamp(static_cast<double>(smooth), 0.0, 1.0);
    const double memory = REFERENCE_FRAME * (1.0 - s);
    const double steady = REFERENCE_FRAME * s * (target / frames) / (1.0 - memory);
    const double kept = std::pow(memory, frames);
    const double turned = (amount - steady) * memory * (1.0 - kept) / (1.0 - memory) + steady * frames;
    amount = static_cast<float>(steady + (amount - steady) * kept);
    return static_cast<float>(turned);
}

// A key press turns the cloud as a short swipe does once let go: a flick that coasts out over this
// many degrees, at the player's sensitivity.
constexpr float KEY_TURN_DEGREES = 10.0f;

// The flick of this frame's arrow and WASD keys, as drag amounts (x: about the vertical axis).
glm::vec2 KeyFlicks() {
    glm::vec2 flick(0);
    for (const std::string& key : Keyboard::keysThisFrame()) {
        if (key == "Left" || key == "A") flick.x += 1;
        if (key == "Right" || key == "D") flick.x -= 1;
        if (key == "Up" || key == "W") flick.y += 1;
        if (key == "Down" || key == "S") flick.y -= 1;
    }
    return flick;
}

// The pieces of a cloud are drawn together.
constexpr int CLOUD_BATCH = 1;

}  // namespace

glm::quat RotationCenter::Euler(glm::vec3 degrees) { return SceneObject::EulerRotation(degrees); }

float RotationCenter::AngleToIdentity(glm::quat q) {
    if (q.w > 0.999999f) return 0;
    return 2.0f * std::acos(std::min(std::fabs(q.w), 1.0f)) * 180.0f / 3.14159265358979f;
}

float RotationCenter::GetDeltaAngle() const {
    const glm::quat q = gameObject->rotation();
    return std::fabs(q.x) + std::fabs(q.y) + std::fabs(q.z);
}

void RotationCenter::MaskWithPicture() {
    if (!imageSR) return;
    if (auto* mask = imageSR->gameObject->GetComponent<SpriteMask>()) mask->sprite = imageSR->sprite;
}

void RotationCenter::SplitImage(const std::string& svgData) {
    MaskWithPicture();
    StartCoroutine(AsyncBuild(svgData, std::nullopt, -1));
}

void RotationCenter::SplitTutorialImage(const std::string& svgData, int tutIndex) {
    MaskWithPicture();
    StartCoroutine(AsyncBuild(svgData, std::nullopt, tutIndex < 0 ? 3 : tutIndex));
}

void RotationCenter::SplitPieces(std::vector<MeshObject> pieces, int tutIndex) {
    MaskWithPicture();
    StartCoroutine(AsyncBuild(std::string(), std::move(pieces), tutIndex));
}

namespace {

// Component by component (a whole-block comparison would read back the halves of a quaternion just built).
bool SameRotationBits(const glm::quat& a, const glm::quat& b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z) &&
           std::bit_cast<uint32_t>(a.w) == std::bit_cast<uint32_t>(b.w);
}

// All the holders of a cloud get the same local rotation in a frame: it is worked out for the first one
// and handed to the others for as long as the camera's and the parent's rotations stay exactly the same.
struct Facing {
    bool known = false;
    glm::quat camera{1, 0, 0, 0};
    bool underParent = false;
    glm::quat parentRotation{1, 0, 0, 0};
    glm::quat local{1, 0, 0, 0};
} facing;

// Turns the holder and keeps what it worked out for the holders that follow.
[[gnu::noinline]] void Face(SceneObject& holder, const SceneObject& camera) {
    const glm::quat cameraRotation = camera.rotation();
    const SceneObject* parent = holder.parent();
    const glm::quat parentRotation = parent ? parent->rotation() : glm::quat(1, 0, 0, 0);
    if (facing.known && SameRotationBits(facing.camera, cameraRotation) && facing.underParent == (parent != nullptr) &&
        SameRotationBits(facing.parentRotation, parentRotation)) {
        holder.localRotation = facing.local;
        return;
    }
    holder.SetForward(cameraRotation * glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    facing = {true, cameraRotation, parent != nullptr, parentRotation, holder.localRotation};
}

}  // namespace

void LookAtCamera::Start() {
    if (Camera::main) mainCamera = Camera::main->gameObject;
}

void LookAtCamera::Update() {
    // Only while the camera taken at the start is still the main one (and so not freed).
    const SceneObject* camera = mainCamera;
    if (!camera || !Camera::main || Camera::main->gameObject != camera) return;
    // The usual case, camera and parent at the top, read in place: their rotations are their own.
    const SceneObject* parent = gameObject->parent();
    if (facing.known && facing.underParent && parent && !parent->parent() && !camera->parent() &&
        SameRotationBits(facing.camera, camera->localRotation) &&
        SameRotationBits(facing.parentRotation, parent->localRotation)) {
        gameObject->localRotation = facing.local;
        return;
    }
    Face(*gameObject, *camera);
}

void GatherCloud(PieceCloud& cloud, int batch) {
    cloud.Gather(batch, [](const Component& c) { return dynamic_cast<const LookAtCamera*>(&c) != nullptr; });
}

void FaceCloud(PieceCloud& cloud, const SceneObject* camera) {
    // Only while that camera is still the main one (and so not freed), as LookAtCamera.
    if (camera && Camera::main && Camera::main->gameObject == camera) cloud.FaceCamera(camera);
}

bool RotationCenter::BuildPieces(const std::string& svgData) {
    std::shared_ptr<Meshform::Mesh> combined;
    std::optional<std::vector<MeshObject>> list;
    RuntimeImport::CreateMesh(svgData, combined, list);
    if (!list) return false;
    BuildPieces(*list);
    return true;
}

ResumePoint RotationCenter::Snapshot() const {
    ResumePoint point;
    const glm::quat q = gameObject->localRotation;
    point.rotation = {q.w, q.x, q.y, q.z};
    point.depths = depths;
    return point;
}

void RotationCenter::BuildPieces(std::vector<MeshObject>& list) {
    _meshCount = static_cast<int>(list.size());
    Scene& scene = Scene::Current();
    // A point taken of another cloud (the picture was changed without a new version) is of no use.
    resumed = resumeFrom && resumeFrom->depths.size() == list.size();
    if (resumeFrom && !resumed) Log::Warning("resume point: its pieces do not match the picture's; a new cloud");
    depths.clear();
    for (const MeshObject& record : list) {
        SceneObject* holder = scene.CreateObject("holder");
        holder->SetParent(gameObject, true);
        holder->AddComponent<LookAtCamera>();
        const float depth = resumed ? resumeFrom->depths[depths.size()] : Random::Range(-1.0f, 1.0f);
        depths.push_back(depth);
        holder->SetPosition(glm::vec3(record.Bound.center.x, record.Bound.center.y, depth));
        SceneObject* piece = pieceTemplate ? pieceTemplate(holder) : scene.CreateObject("piece", holder);
        piece->SetPosition(glm::vec3(0));
        piece->SetRotation(glm::quat(1, 0, 0, 0));
        MeshRenderer* renderer = piece->GetComponent<MeshRenderer>();
        if (!renderer) renderer = piece->AddComponent<MeshRenderer>();
        const Meshform::Mesh& mesh = *record.TriangleMesh;
        std::vector<MeshRenderer::Rgba8> colors;
        colors.reserve(mesh.colors.size());
        for (const Meshform::Color32& c : mesh.colors) colors.push_back({c.r, c.g, c.b, c.a});
        renderer->SetMesh(mesh.vertices, mesh.triangles, std::move(colors), mesh.uv);
        renderer->batch = CLOUD_BATCH;
    }
    list.clear();
    if (imageSR) imageSR->gameObject->activeSelf = false;
    if (!cloud) cloud = gameObject->AddComponent<PieceCloud>();
    GatherCloud(*cloud, CLOUD_BATCH);
    cloudCamera = Camera::main ? Camera::main->gameObject : nullptr;
}

Task RotationCenter::AsyncBuild(std::string svgData, std::optional<std::vector<MeshObject>> pieces, int tutIndex) {
    co_await Wait::EndOfFrame();
    if (pieces) {
        BuildPieces(*pieces);
    } else if (!BuildPieces(svgData)) {
        co_return;  // an unreadable picture never becomes live
    }
    if (resumed) {
        const std::array<float, 4>& r = resumeFrom->rotation;
        gameObject->localRotation = glm::normalize(glm::quat(r[0], r[1], r[2], r[3]));
    } else if (tutIndex < 0) {
        // Drawn in the order a, b, c (one statement each: argument order is not sequenced). A draw
        // that the turn in below would leave near the solution (a picture that starts solved) is
        // drawn again.
        constexpr glm::vec3 PREPLAY_TURN(270, -270, 90);
        glm::vec3 start;
        for (int draw = 0; draw < 8; ++draw) {
            const float a = Random::Range(-360, 360);
            const float b = Random::Range(-360, 360);
            const float c = Random::Range(-360, 360);
            start = glm::vec3(a, b, c);
            if (AngleToIdentity(Euler(PREPLAY_TURN) * Euler(start)) >= MIN_START_ANGLE) break;
        }
        gameObject->SetLocalEulerAngles(start);
        co_await Wait::FrameTime();
        co_await preplayRotate(PREPLAY_TURN, 1.0f);
    } else {
        static const glm::vec3 TUTORIAL_TURNS[] = {{0, 115, 0}, {-90, 0, 0}, {40, -75, -25}};
        if (tutIndex <= 2) gameObject->SetLocalEulerAngles(TUTORIAL_TURNS[tutIndex]);
    }
    resumeFrom.reset();
    canRotate = true;
    co_await Wait::FrameTime();
    started = true;
    co_await Wait::NextFrame();
}

Task RotationCenter::preplayRotate(glm::vec3 angles, float duration) {
    const glm::quat start = gameObject->localRotation;
    const glm::quat end = Euler(angles) * start;
    float t = 0;
    while (t < duration) {
        // Normalised linear interpolation, along the shorter way.
        const glm::quat target = glm::dot(start, end) < 0 ? -end : end;
        gameObject->localRotation = glm::normalize(glm::quat((1 - t / duration) * start.w + t / duration * target.w,
                                                             (1 - t / duration) * start.x + t / duration * target.x,
                                                             (1 - t / duration) * start.y + t / duration * target.y,
                                                             (1 - t / duration) * start.z + t / duration * target.z));
        co_await Wait::NextFrame();
        t += static_cast<float>(Engine::Instance().deltaTime());
    }
    gameObject->localRotation = end;
}

void RotationCenter::ShowControlButtons(float delay) {
    StartCoroutine([](RotationCenter* self, float seconds) -> Task {
        co_await Wait::Seconds(seconds);
        if (self->imageSR) self->imageSR->gameObject->activeSelf = true;
        if (self->imageAnimator) self->imageAnimator->Play("Bump");
    }(this, delay));
}

void RotationCenter::DestroyParts() {
    // The holders leave the hierarchy keeping their world placement, all in one pass; the flat picture
    // stays wherever it stands among the root's children.
    std::vector<const SceneObject*> keep;
    if (imageSR) keep.push_back(imageSR->gameObject);
    Scene::Current().DestroyChildren(gameObject, keep, true);
    started = false;
    gameObject->SetRotation(glm::quat(1, 0, 0, 0));
}

glm::vec3 RotationCenter::CorrectedPointer() const {
    const glm::vec2 p = Pointer::position();
    return glm::vec3(p.x - Screen::width / 2.0f, p.y - Screen::height / 2.0f, 0);
}

void RotationCenter::Update() {
    if (started) {
        if (canRotate) {
            Control();
        } else {
            Finish();
        }
    }
    // After the turn: the holders face the camera as the root now stands.
    if (cloud) FaceCloud(*cloud, cloudCamera);
}

void RotationCenter::Control() {
    const bool tutorial = Tutorial();
    if (AngleToIdentity(gameObject->rotation()) < (tutorial ? 15.0f : 10.0f)) canRotate = false;
    if (Pointer::pressedOutsideUi()) {
        pressedPos = actualPos = CorrectedPointer();
        targetRotX = targetRotY = 0;
        if (tutorial && hideRotateGuide) hideRotateGuide();
        return;
    }
    const double frames = ReferenceFrames(Engine::Instance().deltaTime());
    const glm::vec3 self = gameObject->position();
    const float sensitivity = PlayerSettings::TurnSensitivity();
    if (const glm::vec2 flick = KeyFlicks(); flick != glm::vec2(0)) {
        if (tutorial && hideRotateGuide) hideRotateGuide();
        // Coasting turns amount * (1 - inertia) / inertia in all.
        const float keep = 1 - std::clamp(inertia, 0.01f, 1.0f);
        const float amount = KEY_TURN_DEGREES * sensitivity * (1 - keep) / keep;
        targetRotX += flick.x * amount;
        targetRotY += flick.y * amount;
    }
    if (!Pointer::heldOutsideUi()) {
        const float turnY = CoastStep(targetRotY, inertia, frames);
        const float turnX = CoastStep(targetRotX, inertia, frames);
        gameObject->RotateAround(self, glm::vec3(1, 0, 0), turnY);
        gameObject->RotateAround(self, glm::vec3(0, 1, 0), turnX);
        return;
    }
    const glm::quat q = gameObject->rotation();
    const float margin = tutorial ? DELTA_ANGLE_TUTORIAL : DELTA_ANGLE_NORMAL;
    if (std::fabs(q.x) < margin && std::fabs(q.y) < margin && std::fabs(q.z) < margin) canRotate = false;
    const glm::vec3 p = CorrectedPointer();
    actualPos = p;
    const float dx = p.x - pressedPos.x, dy = p.y - pressedPos.y;
    const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    const float speed = rotationSpeed * sensitivity;
    const float turnX = DragStep(targetRotX, -speed * dx / w, smooth, frames);
    const float turnY = DragStep(targetRotY, speed * dy / h, smooth, frames);
    gameObject->RotateAround(glm::vec3(0), glm::vec3(1, 0, 0), turnY);
    gameObject->RotateAround(glm::vec3(0), glm::vec3(0, 1, 0), turnX);
    pressedPos = CorrectedPointer();
}

void RotationCenter::Finish() {
    gameObject->SetRotation(glm::slerp(gameObject->rotation(), glm::quat(1, 0, 0, 0), finishSmooth));
    if (AngleToIdentity(gameObject->rotation()) >= 1.0f) return;
    DestroyParts();
    if (imageSR) imageSR->gameObject->activeSelf = true;
    if (imageAnimator) imageAnimator->Play("Bump");
    started = false;
    gameObject->SetRotation(glm::quat(1, 0, 0, 0));
    targetRotX = targetRotY = 0;
    PuzzleEndListener* listener = Tutorial() ? tutController : gameController;
    if (listener) listener->GameEnd();
}
