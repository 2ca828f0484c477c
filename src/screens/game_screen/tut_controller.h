#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "game/puzzle/rotation_center.h"
#include "platform/runtime/task.h"
#include "platform/scene/scene.h"
#include "screens/game_screen/game_controller.h"

class Sprite;
class Text;
class UiGroup;

// The first-launch tutorial: a few pictures shipped with the game, each turned so that one kind of
// swipe solves it, with a guide text and a hand tracing the swipe. Plays like the game screen but
// downloads nothing and records nothing until the last picture is done.
class TutController : public Component, public PuzzleEndListener {
public:
    static inline TutController* instance = nullptr;
    // Where the end of the tutorial and back lead (the menu once it exists).
    static inline int nextScreen = 0;

    RotationCenter* rotationCenter = nullptr;
    SceneObject* topControlPanel = nullptr;
    UiGroup* pnlControlFinishedGame = nullptr;
    FunctionButton* buttonNext = nullptr;
    Text* textTopGuide = nullptr;
    SceneObject* buttonSkip = nullptr;
    SceneObject* buttonBack = nullptr;
    SceneObject* GuideContainer = nullptr;
    std::optional<GameData> currentGameData;
    // Asset paths (under the assets folder) of the pictures and their flat pictures, in play order.
    std::vector<std::string> tutorialSVGAssets;
    std::vector<std::shared_ptr<Sprite>> tutorialThumbs;
    // The hand of each picture; a null entry has no guide animation.
    std::vector<SceneObject*> tutorialAnimations;
    bool gamePlaying = false;
    bool gameChanged = false;
    float topPaddingSafeArea = 0;
    int32_t tutIndex = 0;
    // Set once the load of the current picture has ended (tests and scripted runs wait on it).
    bool loaded = false;

    // Reads the layout's lists, loads the pictures' thumbnails and finds the screen's elements.
    bool Bind(SceneObject* root, std::string& error);

    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void StartNewGame(const GameData& gameData, SceneObject* ignored = nullptr);
    void RestartNewGame(const GameData& gameData, SceneObject* ignored = nullptr);
    void HideRotateGuide();
    void OnSkipButtonClicked();
    void OnButtonNextClicked();
    void OnButtonBackClicked();
    void OnReplayGame();
    void ResetStatusOnStartGame();
    void ResetStatusOnEndGame();
    void GameReplay();
    void GameEnd() override;

    static const char* GuideText(int32_t index);

private:
    Task AsyncPlayGame();
    Task AsyncLoadGameData();
    Task AsyncGameLoad();
    Task AsyncGuideAnimation();
    Task OnGameEnd();
    Task AsyncFinishedArt();
    Task AsyncNextPicture();
    Task AsyncEndTutorial();
    Task AsyncBack();
    void StopAnimation(SceneObject* animation);
    void PlaceFlatPicture(glm::vec3 center, float width);
};

// The tutorial screen (screen index 2): its layout, the camera, the cloud's root and the controller.
struct TutorialScreen {
    static constexpr int INDEX = 2;
    static bool Build(std::string& error);
};
