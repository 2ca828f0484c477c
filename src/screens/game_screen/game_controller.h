#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/resume_points.h"
#include "platform/runtime/task.h"
#include "platform/scene/scene.h"
#include "screens/game_screen/puzzle_screen_controller.h"

class GameFinishedPanel;
class HttpRequest;
class Slider;
class Sprite;
class Text;

// The game screen: fetches the picked picture (or finds it in the data folder), shows it, runs the
// puzzle with its help and skip, and ends on the finished panel with save, share, next and replay.
class GameController : public PuzzleScreenController {
public:
    static inline GameController* instance = nullptr;

    GameFinishedPanel* finishedPanel = nullptr;
    SceneObject* buttonHelp = nullptr;
    Slider* progressBar = nullptr;
    Text* triangleCount = nullptr;
    // A download that takes longer than this counts as failed.
    float downloadTimeoutSeconds = 30;
    // Where the back and next buttons lead.
    static inline int backScreen = 0;
    // Records from the catalogue's feeds name http(s) addresses only; a record given on the command
    // line may name local files.
    static inline bool allowFileUrls = false;
    // >= 0: the cloud starts from that tutorial orientation instead of a random one (scripted runs).
    static inline int startOrientation = -1;

    // Reads the editor values and finds the screen's elements under `root` (the layout's names).
    bool Bind(SceneObject* root, std::string& error);

    // How often the cloud's turn is kept while it moves, in seconds.
    static constexpr float RESUME_SAVE_SECONDS = 3;
    // How long the finished panel stands before "Next picture on its own" opens the next one.
    static constexpr float AUTO_NEXT_SECONDS = 3.5f;

    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnHelpButtonClicked();
    void OnSkipButtonClicked();

    void OnReplayGame();
    void GameReplay() override;

    // How the last load went: still running, played (or shown finished), or stopped with a toast.
    enum class LoadState { Loading, Loaded, Failed };
    LoadState loadState = LoadState::Loading;

    // The data folder's path of the picture's files.
    std::string ThumbPath() const;
    std::string MapPath() const;

private:
    void StartScreen() override;
    Task AsyncLoadGameData() override;
    Task AsyncBack() override;
    void ShowPlayButtons(bool playing) override;
    void ShowPuzzleEnd() override;

    // Fetches the picture's file `name` from `url`, keeping it in the data folder when it can.
    Task AsyncDownload(std::string url, std::string name, bool isThumbnail);
    // Puts the top bar over the cover and the dialogs while a download runs, so back can stop it.
    void LiftTopBar(bool lifted);
    Task AsyncGameLoad();
    void StopLoad(const char* message);
    void SetFinished(bool finished);
    // Plays the current picture as unsolved, though it stays in the finished list.
    void ForgetFinished();

    Task AsyncShowHelpButton();
    void AskReward(bool& flag);
    void OnReward(bool result);

    // Once the layout has had its first frame: the finished panel measures from its anchor, and the
    // triangle count goes but in test runs.
    Task AsyncLayout();

    // Keeps the cloud in play as a resume point: `live` follows it every frame, the file when it
    // changed and RESUME_SAVE_SECONDS went by, or at once when `now`.
    Task AsyncAutoNext();
    // The menu's list the picture was picked from (the library's or the daily tab's); none for a
    // card of the top page, a pack or a record given on the command line.
    static std::vector<GameData>* ListPlayedFrom();
    void TrackResume();
    void SaveResume(bool now);
    std::optional<ResumePoint> live;
    bool liveChanged = false;
    float sinceResumeSaved = 0;

    std::shared_ptr<Sprite> thumbSprite;
    // The SVG as downloaded in this load: played from memory when the data folder cannot keep it.
    std::optional<std::string> svgText;
    std::shared_ptr<HttpRequest> download;
    // Set by back: a load still running stops quietly.
    bool leaving = false;
    bool topBarLifted = false;
    std::vector<SceneObject*> beforeTopBar;
    bool downloadFailed = false;
    const char* downloadMessage = nullptr;
};

// The game screen (screen index 1): its layout, the camera, the cloud's root and the controller.
struct GameScreen {
    static constexpr int INDEX = 1;
    static bool Build(std::string& error);
};
