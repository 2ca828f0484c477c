#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "game/puzzle/rotation_center.h"
#include "platform/runtime/task.h"
#include "platform/scene/scene.h"
#include "vector_import/mesh/mesh.h"

class Slider;
class Sprite;
class Text;
class UiGroup;

// A button of the finished panel: waits below its place and slides up by `distance` when shown.
class FunctionButton : public Component {
public:
    int32_t distance = 300;
    float duration = 0.25f;
    glm::vec3 saveInitPosition{0, 0, 0};
    bool startAnimateDisplay = false;
    int32_t totalFrameCount = -1;
    float moveStep = 0;
    float maxPositionY = 0;

    void AnimateDisplay();
    void HideButton();
    void UpdateDistance(int32_t newDistance);
    void OnTouchDown();

    void Awake() override;
    void Update() override;

private:
    bool placeSaved = false;
};

// The game screen: fetches the picked picture (or finds it in the data folder), shows it, runs the
// puzzle with its help and skip, and ends on the finished panel with save, share, next and replay.
class GameController : public Component, public PuzzleEndListener {
public:
    static inline GameController* instance = nullptr;

    static constexpr const char* MESSAGE_SAVE_IMAGE_SUCCESS = "Save image successfully!";
    static constexpr const char* MESSAGE_INSTAGRAM_NOT_EXISTED = "Instagram is not installed";
    static constexpr const char* CURRENT_DELAY_FINISHED = "current_delay_game_finished";
    static constexpr const char* HASHTAG = "#Shardlume";
    static constexpr const char* HASHTAG_COPIED = "#Shardlume has copied into your clipboard!";
    static constexpr const char* INSTAGRAM_PACKAGE = "com.instagram.android";
    static constexpr const char* SHARE_FILE = "shared img.png";
    static constexpr const char* GALLERY_FILE_PATTERN = "image_{0}.png";

    RotationCenter* rotationCenter = nullptr;
    SceneObject* topControlPanel = nullptr;
    SceneObject* anchorObject = nullptr;
    UiGroup* pnlControlFinishedGame = nullptr;
    SceneObject* pnlMessage = nullptr;
    FunctionButton* buttonSave = nullptr;
    FunctionButton* buttonShare = nullptr;
    FunctionButton* buttonInstagram = nullptr;
    FunctionButton* buttonNext = nullptr;
    SceneObject* buttonBack = nullptr;
    SceneObject* buttonHelp = nullptr;
    SceneObject* buttonSkip = nullptr;
    Slider* progressBar = nullptr;
    Text* triangleCount = nullptr;
    SceneObject* GuideContainer = nullptr;
    std::string phoneStorageFolder = "Shardlume";
    std::string shareTitle = "Shardlume";
    std::string shareContent = "#Shardlume";
    std::string andStoreUrl;
    std::vector<int32_t> listGameFinishedDelay{2, 5};
    static inline int32_t totalFinishedGame = 0;
    std::optional<GameData> currentGameData;
    bool gamePlaying = false;
    bool gameChanged = false;
    bool requestShowRateUs = false;
    float topPaddingSafeArea = 0;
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

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void StartNewGame(const GameData& gameData, SceneObject* ignored = nullptr);
    void RestartNewGame(const GameData& gameData, SceneObject* ignored = nullptr);
    void OnHelpButtonClicked();
    void OnSkipButtonClicked();
    void OnButtonBackClicked();
    void ResetStatusOnStartGame();
    void ResetStatusOnEndGame();

    void GameEnd() override;
    Task OnGameEnd();
    void ShowFinishedPanel();
    void OnButtonNextClicked();
    void OnReplayGame();
    void GameReplay();
    void OnButtonSaveClicked();
    void OnButtonShareClicked();
    void OnInstagramClicked();
    void OnButtonCopyHashtagClicked();
    void RequestShowRateUs();

    // How the last load went: still running, played (or shown finished), or stopped with a toast.
    enum class LoadState { Loading, Loaded, Failed };
    LoadState loadState = LoadState::Loading;

    // The data folder's path of the picture's files.
    std::string ThumbPath() const;
    std::string MapPath() const;

private:
    Task AsyncPlayGame();
    Task AsyncLoadGameData();
    Task AsyncDownload(std::string url, std::string path, bool isThumbnail);
    Task AsyncGameLoad();
    Task AsyncShowHelpButton();
    Task AsyncFinishedLayout();
    Task AsyncDisplayButtons();
    Task AsyncNext();
    Task AsyncBack();
    Task AsyncSave();
    Task AsyncShare(std::string targetPackage);
    void OnReward(bool result);
    void AskReward(bool& flag);
    void StopLoad(const char* message);
    void SetFinished(bool finished);
    void PlaceFlatPicture(glm::vec3 center, float width);
    bool WriteShareFile(std::string& path);

    std::shared_ptr<Sprite> thumbSprite;
    bool downloadFailed = false;
    const char* downloadMessage = nullptr;
};

// The game screen (screen index 1): its layout, the camera, the cloud's root and the controller.
struct GameScreen {
    static constexpr int INDEX = 1;
    static bool Build(std::string& error);
};
