#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "catalogue/records.h"
#include "platform/runtime/task.h"
#include "platform/scene/scene.h"

class Button;
class Image;
class ScrollView;
class Text;
class UiGroup;

// One laid-out slot of a picture list; its cell is made the first time the slot comes near the view.
class ItemPosition {
public:
    int32_t itemIndex = 0;
    glm::vec2 minOffset{0, 0};  // lower-left corner, content units (y negative, downwards)
    glm::vec2 maxOffset{0, 0};
    SceneObject* go = nullptr;
    bool already = false;
    bool alreadyLoadThumb = false;
    bool alreadyLoadBanner = false;
};

// A running thumbnail download. `targetObject` is cleared when the list is cleaned, so a task that
// outlives its cell never touches it.
class LoadImageTask {
public:
    GameData gameData;
    int32_t itemIndex = 0;
    SceneObject* targetObject = nullptr;
};

// The component of every picture cell. Every part is optional in a template; a removed part is
// destroyed and its handle cleared.
class ItemDataSource : public Component {
public:
    int32_t itemIndex = 0;
    GameData gameData;
    Image* imgThumb = nullptr;
    Image* imageQuestion = nullptr;
    Image* imgVideo = nullptr;
    Image* imgNew = nullptr;
    Button* button = nullptr;
    Text* text = nullptr;
    Text* lbSubTitle = nullptr;
    SceneObject* rectDay = nullptr;
    UiGroup* canvasGroup = nullptr;
    Image* imgComplex = nullptr;
    Image* imgBanner = nullptr;

    // Finds the parts by their names in the cell templates.
    void Awake() override;
    void Roll();
    // Hide() holds the thumbnail back for a reveal: a thumbnail that finishes loading meanwhile
    // stays hidden until Appear().
    void Hide();
    void Appear();
    bool thumbHeld = false;
    void PrePlayAnimation();
    void RollEnded() {}

    // Takes a part out of the cell.
    static void Remove(Image*& part);
    static void Remove(SceneObject*& part);
    // Frees the textures behind the thumbnail and the banner.
    void ReleaseImages();
    // Bytes of pixels the cell holds in its thumbnail and banner.
    size_t TextureBytes() const;
};

class VerticalListViewDelegate {
public:
    virtual ~VerticalListViewDelegate() = default;
    virtual void OnScroll(float delta) = 0;
    virtual void OnItemSelected(int32_t itemIndex, SceneObject* cell) = 0;
};

// A long vertical list of pictures, month headers and packs on a scroll view's content: every slot
// is placed up front, cells live only inside the active window (the view plus a margin), and cells
// far outside it give their textures back.
class VerticalListViewController : public Component {
public:
    static constexpr int32_t MARGIN_ACTIVE_ITEM = 100;
    static constexpr int32_t PADDING_ITEM_REMOVE_TEXTURE = 10;
    // The menu's switch that shows thumbnails of unsolved pictures too.
    static inline bool AlwaysShowThumb = false;

    int32_t FIXED_SCREEN_WIDTH = 1080;
    int32_t paddingTop = 0;
    int32_t paddingBottom = 0;
    int32_t verticalSpacing = 0;
    int32_t horizontalSpacing = 0;
    int32_t columns = 2;
    int32_t mediumItemSize = 0;
    int32_t largeItemSize = 0;
    int32_t monthItemHeight = 0;
    std::string mediumTemplate, largeTemplate, monthTemplate, packTemplate;
    VerticalListViewDelegate* verticalListViewDelegate = nullptr;
    ScrollView* scrollRect = nullptr;

    int32_t firstVisibleIndex = 0;
    int32_t lastVisibleIndex = 0;
    int32_t totalItemHeight = 0;
    int32_t maxVisibleY = 0;
    int32_t minVisibleY = 0;
    int32_t viewPortHeight = 0;
    float savePrevListPosition = -1;
    bool enableHideColored = false;
    std::vector<ItemPosition> listItemPositions;
    std::vector<GameData> listGameData;
    std::vector<GameData> listVisibleGameData;
    bool enableScroll = false;
    std::map<int32_t, std::shared_ptr<LoadImageTask>> currentLoadImageTask;
    // The pack screen's list: rows of two flush with the full width, one cell template, the video
    // and "new" badges by kind, thumbnails whether solved or not, walked only while it moves.
    bool packList = false;

    // Reads the editor values of the object (sizes, spacings, template files) and the scroll view.
    void Awake() override;
    // A tablet lays out wider, in three columns.
    void Start() override;
    void Update() override;

    void PrepareListGameData(const std::vector<GameData>& gameDatas, int32_t topPadding);
    void PrepareListGameData(const std::vector<GameData>& gameDatas, int32_t topPadding, int32_t visibleIndex);
    void Clean();
    void EnableScrollHanlder() { enableScroll = true; }
    void DisableScrollHandler();
    SceneObject* GetPositionOfLastItem() const;
    void OnItemSelected(SceneObject* cell);

    // Pixels held by the textures of the live cells (what the stripping keeps bounded).
    size_t TextureBytes() const;
    // Live cells and active ones.
    size_t CellCount() const;
    size_t ActiveCellCount() const;

private:
    void Layout(const std::vector<GameData>& gameDatas);
    void PrepareOnFirstLoad();
    void StartAtSlot(int32_t visibleIndex, int32_t topPadding);
    void WalkWindow();
    void PrepareItem(int32_t i);
    void DeactivateItem(int32_t i);
    void CleanTexture();
    void QueueTask(const GameData& data, int32_t i, SceneObject* cell);
    bool InWindow(int32_t i) const { return i >= firstVisibleIndex && i <= lastVisibleIndex; }
    float ContentY() const;
    Task AsyncLoadTexture(std::shared_ptr<LoadImageTask> task);
    bool HideColored() const;
};

// The part of placing and filling cells that the pack screen shares with the list.
namespace PictureCells {
// Puts a cell made from a template anchored at the content's top-left corner onto its slot.
void Place(SceneObject* cell, const ItemPosition& slot);
// Shows the image from a file or bytes of the data folder; false (the placeholder stays) when it does
// not decode.
bool SetImage(Image* image, const std::string& fileName);
bool SetImage(Image* image, const std::vector<uint8_t>& bytes);
bool IsMediumKind(int32_t kind);
bool IsLargeKind(int32_t kind);
bool IsVideoKind(int32_t kind);
}  // namespace PictureCells
