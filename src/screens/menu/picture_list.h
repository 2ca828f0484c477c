#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "platform/runtime/task.h"
#include "platform/scene/scene.h"
#include "screens/menu/item_data_source.h"
#include "screens/menu/picture_cells.h"

class ScrollView;

// A running thumbnail download. `targetObject` is cleared when the list is cleaned, so a task that
// outlives its cell never touches it.
class LoadImageTask {
public:
    GameData gameData;
    int32_t itemIndex = 0;
    SceneObject* targetObject = nullptr;
};

// One picture of a cell (a thumbnail, a pack's banner): its file in the data folder, its address,
// the part of the cell it shows on, the slot's flag that marks it handled, and whether it is shown.
struct CellPicture {
    std::string file, url;
    Image* ItemDataSource::*image;
    bool ItemPosition::*done;
    bool show;
};

class VerticalListViewDelegate {
public:
    virtual ~VerticalListViewDelegate() = default;
    virtual void OnScroll(float delta) = 0;
    virtual void OnItemSelected(int32_t itemIndex, SceneObject* cell) = 0;
};

// A long vertical list of pictures, month headers and packs on a scroll view's content: every slot
// is placed up front, cells live only inside the active window (the view plus a margin), and cells
// far outside it give their textures back. The slots' layout is in picture_list_layout.cpp, the
// cells and their thumbnails in picture_list_cells.cpp.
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
    void EnableScrollHandler() { enableScroll = true; }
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
    void SpreadRow(size_t first, int32_t x0, int32_t rowWidth);
    void PrepareOnFirstLoad();
    void StartAtSlot(int32_t visibleIndex, int32_t topPadding);
    void WalkWindow();
    void PrepareItem(int32_t i);
    SceneObject* MakeCell(int32_t i, const GameData& data);
    void DeactivateItem(int32_t i);
    void CleanTexture();
    void QueueTask(const GameData& data, int32_t i, SceneObject* cell);
    bool InWindow(int32_t i) const { return i >= firstVisibleIndex && i <= lastVisibleIndex; }
    float ContentY() const;
    Task AsyncLoadTexture(std::shared_ptr<LoadImageTask> task);
    // From the file while it is current for the record's version, else downloaded and, once it
    // decodes, stored.
    Task AsyncLoadPicture(std::shared_ptr<LoadImageTask> task, CellPicture picture);
    // The task's cell and slot while the list still holds them.
    ItemDataSource* CellOf(const LoadImageTask& task) const;
    ItemPosition* SlotOf(const LoadImageTask& task);
};
