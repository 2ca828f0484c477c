/*
 * Builds the scene for one picture of the list and moves on to the next once it is solved. Build
 * imports the SVG, passes the mesh's size to the framing, draws the pieces flat into the centre's
 * sprite and then hands those pieces over to be split. The controller listens for the end of the
 * puzzle; its Update advances the static index and loads the screen again, so the next Build picks
 * up the new picture.
 */
#include "app/puzzle_screen.h"

#include <cmath>

#include "game/puzzle/picture_framing.h"
#include "game/puzzle/puzzle_scene.h"
#include "game/puzzle/rotation_center.h"
#include "platform/anim/animator.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/input/keyboard.h"
#include "platform/input/pointer.h"
#include "platform/runtime/engine.h"
#include "platform/scene/components.h"
#include "vector_import/mesh/flat_renderer.h"
#include "vector_import/mesh/runtime_import.h"

namespace {

constexpr int PUZZLE_SCREEN = 0;

// Waits for the solved picture, then a tap or a key for the next one.
class DemoController : public Component, public PuzzleEndListener {
public:
    bool solved = false;
    void Awake() override { RotationCenter::gameController = RotationCenter::tutController = this; }
    ~DemoController() override {
        // A slot is cleared only while it still holds this object, so a controller that registered
        // later is not removed when this one is destroyed.
        if (RotationCenter::gameController == this) RotationCenter::gameController = nullptr;
        if (RotationCenter::tutController == this) RotationCenter::tutController = nullptr;
    }
    void GameEnd() override { solved = true; }
    void Update() override {
        if (!solved || (!Pointer::pressedThisFrame() && !Keyboard::anyKeyPressedThisFrame())) return;
        // The remainder wraps the index: with three pictures, 2 is followed by 0.
        PuzzleScreen::current = (PuzzleScreen::current + 1) % PuzzleScreen::pictures.size();
        Engine::Instance().LoadScreen(PUZZLE_SCREEN);
    }
};

}  // namespace

void PuzzleScreen::Build() {
    Scene& scene = Scene::Current();
    scene.CreateObject("controller")->AddComponent<DemoController>();
    if (pictures.empty()) return;
    const std::string& path = pictures[current % pictures.size()];
    // The flat picture: the pieces drawn flat, so that it matches them exactly.
    std::shared_ptr<Meshform::Mesh> bounds;
    std::optional<std::vector<MeshObject>> pieces;
    ImportPictureFile(path, bounds, pieces);
    // Without a mesh the framing still gets a size of one by one instead of zero.
    const glm::vec3 size = bounds ? bounds->bounds.size() : glm::vec3(1, 1, 0);

    const PuzzleScene scene3d = CreatePuzzleScene(false);
    RotationCenter* center = scene3d.center;
    scene3d.framing->pictureSize = size;
    scene3d.framing->Frame();
    SpriteRenderer* image = center->imageSR;
    SceneObject* picture = image->gameObject;
    if (pieces && bounds) {
        // This has to come before SplitPieces, which receives the vector by move.
        const Meshform::RgbaImage flat = Meshform::RenderPiecesFlat(*pieces, bounds->bounds, 512);
        if (flat.reduced) {
            Log::Warning(path + ": the picture is drawn at " + std::to_string(flat.width) + " x " +
                         std::to_string(flat.height) + " pixels, its longer side cut to " +
                         std::to_string(Meshform::MAX_FLAT_SIDE));
        }
        auto texture = std::make_shared<Texture>();
        texture->width = flat.width;
        texture->height = flat.height;
        texture->pixels = flat.pixels;
        texture->wrapMode = TextureWrapMode::Clamp;
        texture->filterMode = FilterMode::Point;
        auto sprite = Sprite::Create(texture);
        // Gives the sprite the mesh's width in units: 512 pixels over a width of 4 make 128 pixels
        // per unit. The lower bound avoids a division by zero for a picture without width.
        sprite->pixelsPerUnit = static_cast<float>(flat.width) / std::max(size.x, 1e-6f);
        image->sprite = sprite;
        picture->localPosition = bounds->bounds.center;
    }

    // The pieces drawn flat above are the cloud's: the picture is imported once.
    if (pieces) center->SplitPieces(std::move(*pieces), tutorialIndex >= 0 ? tutorialIndex : -1);
}
