#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/task.h"
#include "platform/scene/scene.h"
#include "screens/game_screen/puzzle_screen_controller.h"

class Sprite;
class Text;

// The first-launch tutorial: a few pictures shipped with the game, each turned so that one kind of
// swipe solves it, with a guide text and a hand tracing the swipe. Plays like the game screen but
// downloads nothing and records nothing until the last picture is done.
class TutController : public PuzzleScreenController {
public:
    static inline TutController* instance = nullptr;
    // Where the end of the tutorial and back lead (the menu once it exists).
    static inline int nextScreen = 0;

    Text* textTopGuide = nullptr;
    // Asset paths (under the assets folder) of the pictures and their flat pictures, in play order.
    std::vector<std::string> tutorialSVGAssets;
    std::vector<std::shared_ptr<Sprite>> tutorialThumbs;
    // The hand of each picture; a null entry has no guide animation.
    std::vector<SceneObject*> tutorialAnimations;
    int32_t tutIndex = 0;
    // Set once the load of the current picture has ended (tests and scripted runs wait on it).
    bool loaded = false;

    // Reads the layout's lists, loads the pictures' thumbnails and finds the screen's elements.
    bool Bind(SceneObject* root, std::string& error);

    void OnDestroy() override;
    void HideRotateGuide();
    void OnSkipButtonClicked();
    void OnButtonNextClicked();
    void OnReplayGame();

    static const char* GuideText(int32_t index);

private:
    void StartScreen() override;
    Task AsyncLoadGameData() override;
    Task AsyncBack() override;
    void ShowPlayButtons(bool playing) override;
    void ShowPuzzleEnd() override;

    Task AsyncGameLoad();
    Task AsyncGuideAnimation();
    Task AsyncFinishedArt();
    Task AsyncNextPicture();
    Task AsyncEndTutorial();
    void StopAnimation(SceneObject* animation);
};

// The tutorial screen (screen index 2): its layout, the camera, the cloud's root and the controller.
struct TutorialScreen {
    static constexpr int INDEX = 2;
    static bool Build(std::string& error);
};
