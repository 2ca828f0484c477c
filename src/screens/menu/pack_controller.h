#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "catalogue/records.h"
#include "platform/runtime/task.h"
#include "platform/scene/scene.h"
#include "screens/menu/picture_list.h"

class Animator;
class Button;
class Image;
class RectTransform;
class ScrollView;
class SnapPagerController;
class Text;

// The screen of one pack: a preview (banner, avatar, title, subtitle, description) over the
// pack's pictures in two columns, and a compact title bar that slides in once the preview has
// scrolled away. Its list is a VerticalListViewController in pack mode on the scroll content.
class PackController : public Component, public VerticalListViewDelegate {
public:
    static inline PackController* uniqueInstance = nullptr;

    static constexpr int32_t FIXED_SCREEN_WIDTH = 1080;
    static constexpr int32_t PADDING_ITEM_REMOVE_TEXTURE = 10;
    static constexpr const char* PACK_STATE_KEY = "PackState";
    static constexpr int32_t PACK_STATE_IDLE = 0, PACK_STATE_SHOW = 1, PACK_STATE_HIDE = 2;
    static constexpr int32_t HEIGHT_START_SHOW_TOP_PANEL = 128;
    static constexpr int32_t HEIGHT_START_HIDE_TOP_PANEL = 294;
    static constexpr int32_t MAX_MOVE_DISTANCE = 166;
    // The preview's fixed part: banner, avatar, titles and margins around the description.
    static constexpr int32_t PREVIEW_FIXED_HEIGHT = 638 + 64;

    SceneObject* pnlTopControl = nullptr;
    Text* lbTopTitle = nullptr;
    Text* lbTopSubTitle = nullptr;
    Button* btnTopBack = nullptr;
    SceneObject* pnlPreview = nullptr;
    Image* imgBanner = nullptr;
    Image* imgAvatar = nullptr;
    Text* lbTitle = nullptr;
    Text* lbSubTitle = nullptr;
    Text* lbDescription = nullptr;
    Button* btnBack = nullptr;
    ScrollView* scrollRect = nullptr;
    SceneObject* content = nullptr;
    VerticalListViewController* list = nullptr;
    SnapPagerController* snapPagerController = nullptr;
    GameDataList gameDataList;
    std::optional<GameData> pickedPack;
    glm::vec3 startPosition{0, 0, 0}, startTopControlPanelPosition{0, 0, 0};
    float startTopPanelLocalPositionY = 0;
    bool enableScroll = false;
    float savePrevListPosition = -1;
    float moveDistance = 0;

    // Starts a picture that is not finished yet, as a tap on a list cell does (the menu's play);
    // GlobalGameState::pickedItem holds it by then.
    static inline std::function<void(const GameData&)> playPicture;

    // The screen from pack_screen.json under `canvas`, hidden, with its continue panel wired.
    static PackController* Create(SceneObject* canvas, std::string& error);
    // The same on a pack screen already built (a template inside a larger layout).
    static PackController* Attach(SceneObject* root);

    // Finds its parts by name and makes the list in pack mode from the editor values.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OpenNewPack(const GameData& gameData);
    void OnButtonBackClicked();
    void OnTopButtonBackClicked();
    void OnPackHided();
    void Clean();
    // Moves the title bar with the scroll.
    void OnScroll(float delta) override;
    void OnItemSelected(int32_t itemIndex, SceneObject* cell) override;

    Task AsyncBindGameData();
    Task AsyncLoadPack();
    bool loading() const { return binding; }

private:
    void SetState(int state);
    void ResetPositions();
    bool binding = false;
};
