/*
 * Builds the scene objects a puzzle screen needs and turns a picture file into pieces for it. The
 * camera and root stand apart in the scene, so turning the root never moves the camera. The
 * returned pointers refer to components owned by their scene objects. Reading and importing are
 * separate from the building, so a caller can import first and hand the pieces to the center
 * later.
 */
#include "game/puzzle/puzzle_scene.h"

#include <memory>

#include "platform/anim/animator.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/scene/components.h"
#include "vector_import/mesh/runtime_import.h"

namespace {

// The reveal: the flat picture pops in.
constexpr const char* PICTURE_ANIMATOR = R"({"states": [
  {"name": "Idle"},
  {"name": "Bump", "clip": {"duration": 0.35, "tweens": [{"property": "scale", "from": [0.85, 0.85, 1], "to": [1, 1, 1]}]}}
], "defaultState": "Idle"})";

}  // namespace

PuzzleScene CreatePuzzleScene(bool pictureHidden) {
    Scene& scene = Scene::Current();
    // The camera looks along +z at the picture plane (its field of view is 60 degrees).
    SceneObject* camera = scene.CreateObject("Main Camera");
    camera->AddComponent<Camera>()->background = {0.08f, 0.09f, 0.12f, 1};
    auto* framing = camera->AddComponent<FramePicture>();
    // Places the camera at once; FramePicture::Update repeats this only when the screen or the
    // kept parts change.
    framing->Frame();

    SceneObject* root = scene.CreateObject("RotationCenter");
    SceneObject* picture = scene.CreateObject("picture", root);
    auto* image = picture->AddComponent<SpriteRenderer>();
    picture->AddComponent<SpriteMask>();
    // Parsed on the first call only; later scenes share the same immutable controller.
    static const auto animation =
        std::make_shared<const AnimatorController>(AnimatorController::FromJson(PICTURE_ANIMATOR));
    auto* animator = picture->AddComponent<Animator>(animation);
    picture->activeSelf = !pictureHidden;
    auto* center = root->AddComponent<RotationCenter>();
    center->imageSR = image;
    center->imageAnimator = animator;
    // Captures nothing, so it can run long after this function returns. The renderer has no mesh
    // yet: RotationCenter::BuildPieces fills it for each piece.
    center->pieceTemplate = [](SceneObject* parent) {
        SceneObject* piece = Scene::Current().CreateObject("piece", parent);
        piece->AddComponent<MeshRenderer>();
        return piece;
    };
    return {center, framing};
}

std::string ReadPictureFile(const std::string& path) {
    try {
        return FileSystem::ReadAllText(path);
    } catch (const FileError& e) {
        Log::Error(e.what());
        return "";
    }
}

void ImportPictureFile(const std::string& path, std::shared_ptr<Meshform::Mesh>& bounds,
                       std::optional<std::vector<MeshObject>>& pieces) {
    RuntimeImport::CreateMesh(ReadPictureFile(path), bounds, pieces);
}
