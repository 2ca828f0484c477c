#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "game/puzzle/rotation_center.h"
#include "platform/runtime/task.h"
#include "platform/scene/scene.h"
#include "screens/game_screen/function_button.h"
#include "vector_import/mesh/mesh.h"

class Sprite;
class UiGroup;

// What the game screen and the tutorial have in common: a picture's cloud under a top bar with
// back, skip and the swipe guide, loaded behind the cover, and a finished panel with its next
// button once the picture has formed. Where the picture comes from and what its end leads to are
// each screen's own.
class PuzzleScreenController : public Component, public PuzzleEndListener {
public:
    RotationCenter* rotationCenter = nullptr;
    SceneObject* topControlPanel = nullptr;
    UiGroup* pnlControlFinishedGame = nullptr;
    FunctionButton* buttonNext = nullptr;
    SceneObject* buttonBack = nullptr;
    SceneObject* buttonSkip = nullptr;
    SceneObject* GuideContainer = nullptr;
    std::optional<GameData> currentGameData;
    bool gamePlaying = false;
    bool gameChanged = false;
    float topPaddingSafeArea = 0;

    void Start() override;
    void OnApplicationPause(bool paused) override;

    void StartNewGame(const GameData& gameData, SceneObject* ignored = nullptr);
    void RestartNewGame(const GameData& gameData, SceneObject* ignored = nullptr);
    void OnButtonBackClicked();
    // The platform's back while the back button cannot be tapped.
    void OnBackWithoutBackButton();
    void ResetStatusOnStartGame();
    void ResetStatusOnEndGame();
    virtual void GameReplay();

    void GameEnd() override;
    Task OnGameEnd();

protected:
    // The pieces of a picture and its drawing's bounds, which place the flat picture.
    struct ImportedPicture {
        std::shared_ptr<Meshform::Mesh> bounds;
        std::vector<MeshObject> pieces;
    };

    // Registers the screen's instance and clears its own state: the first step of Start().
    virtual void StartScreen() = 0;
    virtual Task AsyncLoadGameData() = 0;
    virtual Task AsyncBack() = 0;
    // The screen's own buttons of the top bar as a puzzle begins (true) or ends.
    virtual void ShowPlayButtons(bool playing) = 0;
    // What follows once the puzzle's controls are gone.
    virtual void ShowPuzzleEnd() = 0;

    Task AsyncPlayGame();
    // Clears the finished panel and plays the current picture again from its scattered cloud.
    void PlayAgain();
    void PlaceFlatPicture(const std::shared_ptr<Sprite>& picture, glm::vec3 center, float width);

    // Reads and imports the picture at `path`; none when it does not read or yields no piece.
    static std::optional<ImportedPicture> ImportPicture(const std::string& path);
    // The same for the SVG text itself.
    static std::optional<ImportedPicture> ImportSvg(const std::string& svg);
    static void SetShown(SceneObject* o, bool shown);
    static bool IsUsable(const std::shared_ptr<Sprite>& sprite);
};
