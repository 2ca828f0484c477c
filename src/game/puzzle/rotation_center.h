#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/resume_points.h"
#include "platform/anim/animator.h"
#include "platform/scene/components.h"
#include "platform/scene/piece_cloud.h"
#include "platform/scene/scene.h"
#include "vector_import/mesh/mesh.h"

// Told when a puzzle is over (the game screen's and the tutorial's controllers).
class PuzzleEndListener {
public:
    virtual ~PuzzleEndListener() = default;
    virtual void GameEnd() = 0;
};

// Turns a piece holder so that its +z points along the main camera's: the pieces never tilt. The
// holders of a built cloud are turned all at once by FaceCloud instead.
class LookAtCamera : public Component {
public:
    SceneObject* mainCamera = nullptr;
    void Start() override;
    void Update() override;
};

// The cloud's holders among the root's children become its data, their LookAtCamera's work then done
// by FaceCloud.
void GatherCloud(PieceCloud& cloud, int batch);
// What every holder's LookAtCamera would do this frame, for all of them at once: `camera` is the main
// camera's object as the holders would have taken it.
void FaceCloud(PieceCloud& cloud, const SceneObject* camera);

// The root of a picture's cloud of pieces: builds and scatters it, lets the player turn it, and
// finishes the puzzle when the picture has formed.
class RotationCenter : public Component {
public:
    static inline float DELTA_ANGLE_NORMAL = 0.09f;
    // How far from the solution a cloud starts at the least, in degrees (the picture forms within 10).
    static constexpr float MIN_START_ANGLE = 30.0f;
    static inline float DELTA_ANGLE_TUTORIAL = 0.15f;
    // The running screen's controllers; none means nobody is told.
    static inline PuzzleEndListener* gameController = nullptr;
    static inline PuzzleEndListener* tutController = nullptr;
    // Called on every press in the tutorial (it hides the swipe guide).
    static inline std::function<void()> hideRotateGuide;

    // Editor values, tuned per 1/60 s frame whatever the real frame rate. A swipe turns the cloud by
    // about rotationSpeed * smooth / 60 degrees per screen width: a full-width swipe, half a turn.
    float rotationSpeed = 30000.0f;
    float smooth = 0.35f;
    float finishSmooth = 0.12f;
    float inertia = 0.15f;
    glm::vec3 pressedPos{0, 0, 0};
    glm::vec3 actualPos{0, 0, 0};
    float targetRotX = 0;
    float targetRotY = 0;
    bool canRotate = false;
    bool started = false;
    Scene::Template pieceTemplate;  // one object drawing one mesh with per-vertex colours
    SpriteRenderer* imageSR = nullptr;
    Animator* imageAnimator = nullptr;
    int _meshCount = 0;
    PieceCloud* cloud = nullptr;         // the pieces as data, made with the first build
    SceneObject* cloudCamera = nullptr;  // the main camera as the cloud was built

    // Set before the pieces are split: the cloud is built from it (its depths and turn) when it
    // has one depth per piece, instead of a random one. Cleared once used.
    std::optional<ResumePoint> resumeFrom;
    // The cloud built last came from a resume point.
    bool resumed = false;
    // The cloud as it stands now (itemID, version and savedAt are the caller's to fill).
    ResumePoint Snapshot() const;

    void SplitImage(const std::string& svgData);
    void SplitTutorialImage(const std::string& svgData, int tutIndex);
    // The same from pieces the caller has imported already (it needed them for the flat picture
    // or to know the document reads): the import runs once per opening.
    void SplitPieces(std::vector<MeshObject> pieces, int tutIndex = -1);
    void ShowControlButtons(float delay);
    int meshCount() const { return _meshCount; }
    void DestroyParts();
    float GetDeltaAngle() const;
    void SkipPuzzle() { canRotate = false; }
    Task preplayRotate(glm::vec3 angles, float duration);

    void Update() override;

    // Degrees between a rotation and the identity (0 for w > 0.999999; w near -1 counts as home).
    static float AngleToIdentity(glm::quat q);
    static glm::quat Euler(glm::vec3 degrees);

private:
    Task AsyncBuild(std::string svgData, std::optional<std::vector<MeshObject>> pieces, int tutIndex);
    bool BuildPieces(const std::string& svgData);
    void BuildPieces(std::vector<MeshObject>& list);
    void Control();
    void Finish();
    glm::vec3 CorrectedPointer() const;
    void MaskWithPicture();
    // Each piece's depth, as built.
    std::vector<float> depths;
};
