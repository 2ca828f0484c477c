/*
 * Keeps a long list affordable by working out every slot's rectangle first and building cells only
 * for slots near the view. Layout fills the slots, then PrepareOnFirstLoad or StartAtSlot picks
 * the window from firstVisibleIndex to lastVisibleIndex and prepares its cells, and Update moves
 * that window through WalkWindow. Slot y is 0 at the content's top and falls going down, while the
 * content's own y rises as the list scrolls, so the view's top edge lies at -ContentY(). Start has
 * to run before the first fill, because it settles the columns and square size that Layout uses.
 */
#include "screens/menu/picture_list.h"

#include <algorithm>
#include <cmath>

#include "game/game_state.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_system.h"
#include "platform/util/util.h"

void VerticalListViewController::Awake() {
    // Each value falls back to what the field already holds, so a key left out of the editor data
    // changes nothing.
    if (const auto* editor = gameObject->GetComponent<EditorValues>()) {
        const auto& v = editor->values;
        paddingBottom = v.value("paddingBottom", paddingBottom);
        verticalSpacing = v.value("verticalSpacing", verticalSpacing);
        horizontalSpacing = v.value("horizontalSpacing", horizontalSpacing);
        mediumItemSize = v.value("mediumItemSize", mediumItemSize);
        largeItemSize = v.value("largeItemSize", largeItemSize);
        monthItemHeight = v.value("monthItemHeight", monthItemHeight);
        mediumTemplate = v.value("mediumTemplate", mediumTemplate);
        largeTemplate = v.value("largeTemplate", largeTemplate);
        monthTemplate = v.value("monthTemplate", monthTemplate);
        packTemplate = v.value("packTemplate", packTemplate);
        // The menu's list opens on the library, which honours the hide-finished switch: its very
        // first fill comes before any tab has set this.
        enableHideColored = v.value("enableHideColored", enableHideColored);
    }
    // The list lives on the content, whose parent (or grandparent) carries the scroll view.
    for (SceneObject* o = gameObject->parent(); o && !scrollRect; o = o->parent())
        scrollRect = o->GetComponent<ScrollView>();
}

void VerticalListViewController::Start() {
    if (Util::IsTablet()) {
        // The pack list keeps its two columns, centred on the wider layout.
        FIXED_SCREEN_WIDTH = 1536;
        // These three columns last only if the width below cannot be used; otherwise the count is
        // worked out afresh.
        if (!packList) columns = 3;
    }
    if (packList) return;
    // The grid fills the width the content has (the canvas's), with as many columns as fit.
    UiSystem::Instance().Layout();
    const auto* rt = RectTransform::Of(gameObject);
    const auto width = rt && rt->layout().canvas ? static_cast<int32_t>(std::lround(rt->rect().size.x)) : 0;
    // Returning here keeps the sizes set so far, and guarantees a positive divisor for the column
    // count.
    if (width < mediumItemSize || mediumItemSize + horizontalSpacing <= 0) return;
    // The phone's side margins everywhere; the squares grow or shrink a little to fill the rest.
    const int32_t margin = std::max(0, (static_cast<int32_t>(Canvas::PHONE_WIDTH) - largeItemSize) / 2);
    const int32_t inner = width - 2 * margin;
    // n columns need n sizes and n - 1 gaps, so one extra gap on both sides of the division gives
    // n. With inner 1300, size 480 and gap 40 this is 1340 / 520 = 2.58, rounded to 3 columns, and
    // the squares shrink to (1300 - 80) / 3 = 406.
    const double fit = static_cast<double>(inner + horizontalSpacing) / (mediumItemSize + horizontalSpacing);
    FIXED_SCREEN_WIDTH = width;
    columns = std::max(2, static_cast<int32_t>(std::lround(fit)));
    mediumItemSize = std::max(1, (inner - horizontalSpacing * (columns - 1)) / columns);
}

float VerticalListViewController::ContentY() const { return gameObject->localPosition.y; }

static int32_t ViewHeight(const ScrollView* scroll) {
    if (!scroll) return 0;
    UiSystem::Instance().Layout();
    // Rounded up, so a partly covered last pixel still counts as view.
    return static_cast<int32_t>(std::ceil(RectTransform::Of(scroll->gameObject)->rect().size.y));
}

// Clean has to come first, because Layout appends to the record and slot lists. enableScroll stays
// as it was.
void VerticalListViewController::PrepareListGameData(const std::vector<GameData>& gameDatas, int32_t topPadding) {
    Clean();
    paddingTop = topPadding;
    Layout(gameDatas);
    PrepareOnFirstLoad();
}

// Unlike the other overload this one does not clean, so the list must already be empty: Layout
// would append the records yet start placing them from the top again.
void VerticalListViewController::PrepareListGameData(const std::vector<GameData>& gameDatas, int32_t topPadding,
                                                     int32_t visibleIndex) {
    paddingTop = topPadding;
    Layout(gameDatas);
    StartAtSlot(visibleIndex, topPadding);
}

void VerticalListViewController::PrepareOnFirstLoad() {
    viewPortHeight = ViewHeight(scrollRect);
    // With the content at its top the window runs from 100 above the view to 100 below it: a view
    // of 1500 gives 100 down to -1600.
    maxVisibleY = MARGIN_ACTIVE_ITEM;
    minVisibleY = -viewPortHeight - MARGIN_ACTIVE_ITEM;
    firstVisibleIndex = lastVisibleIndex = 0;
    const int32_t n = static_cast<int32_t>(listItemPositions.size());
    // maxOffset.y is a slot's top edge and slots run downwards, so the first one starting below
    // the window ends the search.
    for (int32_t i = 0; i < n && listItemPositions[i].maxOffset.y >= minVisibleY; ++i) lastVisibleIndex = i;
    // For an empty list both indices are 0 although there is no slot 0; the test against n covers
    // that.
    for (int32_t i = firstVisibleIndex; i <= lastVisibleIndex && i < n; ++i) PrepareItem(i);
}

void VerticalListViewController::StartAtSlot(int32_t visibleIndex, int32_t topPadding) {
    viewPortHeight = ViewHeight(scrollRect);
    const int32_t n = static_cast<int32_t>(listItemPositions.size());
    visibleIndex = std::clamp(visibleIndex, 0, std::max(0, n - 1));
    float y = 0;
    if (n > 0) {
        // Leaves the slot's top edge topPadding below the view's top. A slot at -1300 with padding
        // 200 gives y = 1100, so the view starts at -1100.
        y = -listItemPositions[visibleIndex].maxOffset.y - topPadding;
        // Stops at the list's end: a total of 3000 in a view of 1600 allows at most 1400.
        y = std::min(y, static_cast<float>(totalItemHeight - viewPortHeight));
    }
    // A list shorter than its view cannot scroll anywhere but to its top.
    y = std::max(y, 0.0f);
    gameObject->localPosition.y = y;
    maxVisibleY = std::min(static_cast<int32_t>(std::ceil(MARGIN_ACTIVE_ITEM - y)), MARGIN_ACTIVE_ITEM);
    // Two margins are taken off because maxVisibleY already includes the upper one. For y = 1100
    // and a view of 1600 the window is -1000 to -2800, which is 100 below the view's bottom at
    // -2700.
    minVisibleY = maxVisibleY - viewPortHeight - 2 * MARGIN_ACTIVE_ITEM;
    firstVisibleIndex = visibleIndex;
    // Equal top edges mean one shared row, so the slot before it is prepared too.
    if (visibleIndex > 0 && visibleIndex < n &&
        listItemPositions[visibleIndex - 1].maxOffset.y == listItemPositions[visibleIndex].maxOffset.y)
        firstVisibleIndex = visibleIndex - 1;
    lastVisibleIndex = firstVisibleIndex;
    for (int32_t i = firstVisibleIndex; i < n && listItemPositions[i].maxOffset.y >= minVisibleY; ++i)
        lastVisibleIndex = i;
    for (int32_t i = firstVisibleIndex; i <= lastVisibleIndex && i < n; ++i) PrepareItem(i);
    // Without this the next Update would report the jump to the start slot to the delegate as a
    // scroll.
    savePrevListPosition = y;
    enableScroll = true;
}

void VerticalListViewController::Update() {
    if (!enableScroll) return;
    const bool moving = scrollRect && std::fabs(scrollRect->velocity.y) >= 0.1f;
    // The menu's list walks even at rest. The window's edges then stay where they were, and the
    // walk only settles slots against them.
    if (!listItemPositions.empty() && (moving || !packList)) WalkWindow();
    const float y = ContentY();
    if (verticalListViewDelegate) {
        // Taken from the content's position, not its velocity, so moves made by code are reported
        // as well.
        const float delta = y - savePrevListPosition;
        if (std::fabs(delta) >= 0.1f) verticalListViewDelegate->OnScroll(delta);
    }
    savePrevListPosition = y;
}

void VerticalListViewController::WalkWindow() {
    const float v = scrollRect ? scrollRect->velocity.y : 0.0f;
    if (std::fabs(v) >= 0.1f) {
        maxVisibleY = std::min(static_cast<int32_t>(std::ceil(MARGIN_ACTIVE_ITEM - ContentY())), MARGIN_ACTIVE_ITEM);
        minVisibleY = maxVisibleY - viewPortHeight - 2 * MARGIN_ACTIVE_ITEM;
    }
    const int32_t n = static_cast<int32_t>(listItemPositions.size());
    // Positive velocity means the content rises: slots join at the bottom and leave at the top.
    // The other branch does the reverse and also serves a list at rest.
    if (v > 0) {
        int32_t e = lastVisibleIndex;
        for (int32_t i = lastVisibleIndex; i < n && listItemPositions[i].maxOffset.y >= minVisibleY; ++i) e = i;
        if (e > lastVisibleIndex) {
            const int32_t from = lastVisibleIndex + 1;
            lastVisibleIndex = e;
            for (int32_t i = from; i <= e; ++i) PrepareItem(i);
        }
        // A slot leaves once its bottom edge is above the window: with maxVisibleY at -1000, a
        // bottom at -900 goes and one at -1050 stays.
        int32_t i = firstVisibleIndex;
        while (i < n && i <= lastVisibleIndex && listItemPositions[i].minOffset.y > maxVisibleY) ++i;
        if (i > firstVisibleIndex) {
            const int32_t from = firstVisibleIndex;
            // Moved before the loop because DeactivateItem runs CleanTexture, which counts its
            // distance from this index.
            firstVisibleIndex = i;
            for (int32_t k = from; k < i; ++k) DeactivateItem(k);
        }
    } else {
        // Ends on the nearest slot that stays out. If the window starts at 10 and slots 9 and 8
        // come in, i stops at 7 and the cells are prepared from 9 up to 8.
        int32_t i = firstVisibleIndex - 1;
        while (i >= 0 && listItemPositions[i].minOffset.y < maxVisibleY) --i;
        if (i + 1 < firstVisibleIndex) {
            const int32_t from = firstVisibleIndex - 1;
            firstVisibleIndex = i + 1;
            for (int32_t k = from; k >= i + 1; --k) PrepareItem(k);
        }
        if (lastVisibleIndex >= 0) {
            int32_t a = lastVisibleIndex + 1;
            // a becomes the topmost of the slots wholly below the window. With the last at 20 and
            // 18 to 20 below, a is 18, the window ends at 17 and those three are hidden.
            for (int32_t k = lastVisibleIndex; k >= 0 && listItemPositions[k].maxOffset.y < minVisibleY; --k) a = k;
            if (a <= lastVisibleIndex) {
                const int32_t to = lastVisibleIndex;
                lastVisibleIndex = a > 0 ? a - 1 : 0;
                for (int32_t k = a; k <= to; ++k) DeactivateItem(k);
            }
        }
    }
}

// The cell is hidden, not destroyed, and the slot keeps its pointer, so PrepareItem can show it
// again without building it anew.
void VerticalListViewController::DeactivateItem(int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(listItemPositions.size())) return;
    if (SceneObject* go = listItemPositions[i].go) go->activeSelf = false;
    CleanTexture();
}

void VerticalListViewController::CleanTexture() {
    // Each walk stops at the first picture not handled: everything beyond was stripped before.
    // Month headers hold no texture and packs load theirs again when they come back, so neither
    // stops a walk; otherwise the cells beyond every header would keep their textures for good.
    auto strip = [this](int32_t i) {
        ItemPosition& slot = listItemPositions[i];
        const int32_t kind = listVisibleGameData[slot.itemIndex].itemKind;
        const bool pack = kind == GameData::ITEM_KIND_PACK && !packList;
        if (kind == GameData::ITEM_KIND_MONTH && !packList) return true;
        // Packs are tracked by their two own flags, so already says nothing about them.
        if (!pack && !slot.already) return false;
        if (slot.go) {
            if (auto* source = slot.go->GetComponent<ItemDataSource>()) source->ReleaseImages();
            slot.go->activeSelf = false;
        }
        // Clearing the flags is what makes PrepareItem queue the pictures again when the slot
        // returns.
        slot.already = slot.alreadyLoadThumb = slot.alreadyLoadBanner = false;
        return true;
    };
    const int32_t n = static_cast<int32_t>(listItemPositions.size());
    // The cells just outside the window keep their textures for a quick return: with the first at
    // 25, stripping starts at 15 and leaves 16 to 24 alone.
    for (int32_t i = firstVisibleIndex - PADDING_ITEM_REMOVE_TEXTURE; i >= 0 && i < n && strip(i); --i) {
    }
    for (int32_t i = lastVisibleIndex + PADDING_ITEM_REMOVE_TEXTURE; i >= 0 && i < n && strip(i); ++i) {
    }
    // Textures are shared pointers: a cleared image frees its texture at once.
}

void VerticalListViewController::Clean() {
    listItemPositions.clear();
    listGameData.clear();
    listVisibleGameData.clear();
    // Only cells: the pack screen's preview shares the content.
    std::vector<SceneObject*> cells;
    for (SceneObject* child : gameObject->children()) {
        auto* source = child->GetComponent<ItemDataSource>();
        if (!source) continue;
        cells.push_back(child);
        source->ReleaseImages();
        // The download itself goes on and its entry stays in the map until it ends; only its link
        // to the cell is cut.
        if (auto it = currentLoadImageTask.find(source->gameData.itemID); it != currentLoadImageTask.end())
            it->second->targetObject = nullptr;
    }
    // Destroyed after the loop, so the children are not changed while they are being walked.
    for (SceneObject* cell : cells) Scene::Current().Destroy(cell);
}

void VerticalListViewController::DisableScrollHandler() {
    if (scrollRect) scrollRect->StopMovement();
    // Update does nothing from here until EnableScrollHandler or StartAtSlot turns scrolling on
    // again.
    enableScroll = false;
}

SceneObject* VerticalListViewController::GetPositionOfLastItem() const {
    const int32_t i = GlobalGameState::selectedGameItemIndex;
    // The selected index counts slots, and it may be left from another list, hence the range
    // check. A slot without a cell yields null too.
    if (listItemPositions.empty() || i < 0 || i >= static_cast<int32_t>(listItemPositions.size())) return nullptr;
    return listItemPositions[i].go;
}

void VerticalListViewController::OnItemSelected(SceneObject* cell) {
    if (!verticalListViewDelegate || !cell) return;
    if (auto* source = cell->GetComponent<ItemDataSource>())
        verticalListViewDelegate->OnItemSelected(source->itemIndex, cell);
}

size_t VerticalListViewController::TextureBytes() const {
    size_t n = 0;
    for (const SceneObject* c : gameObject->children())
        if (const auto* s = c->GetComponent<ItemDataSource>()) n += s->TextureBytes();
    return n;
}

size_t VerticalListViewController::CellCount() const {
    size_t n = 0;
    // Hidden cells count here as well; ActiveCellCount leaves them out.
    for (const ItemPosition& p : listItemPositions) n += p.go != nullptr;
    return n;
}

size_t VerticalListViewController::ActiveCellCount() const {
    size_t n = 0;
    for (const ItemPosition& p : listItemPositions) n += p.go && p.go->activeSelf;
    return n;
}
