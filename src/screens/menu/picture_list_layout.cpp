// The slots of the list: every record's place on the content, worked out up front.
#include <algorithm>

#include "platform/ui/rect_transform.h"
#include "screens/menu/picture_list.h"
#include "screens/settings/settings_controller.h"

// Appends the records, then places one slot for each visible record from top to bottom. Slots and
// visible records share their indices, which the rest of the list relies on.
void VerticalListViewController::Layout(const std::vector<GameData>& gameDatas) {
    const bool hide = enableHideColored && SettingsController::HideColoredNow();
    for (const GameData& g : gameDatas) {
        // listGameData keeps the full set, while only the filtered copy gets slots.
        listGameData.push_back(g);
        if (!hide || !g.isFinished) listVisibleGameData.push_back(g);
    }
    const int32_t rowWidth = columns * mediumItemSize + horizontalSpacing * (columns - 1);
    // Centres the grid: two columns of 480 with a gap of 40 make 1000, which leaves 40 on either
    // side of 1080.
    const int32_t x0 = (FIXED_SCREEN_WIDTH - rowWidth) / 2;
    // Full-width slots span the grid's row, whatever the width the list has.
    const int32_t fullWidth = packList ? largeItemSize : rowWidth;
    totalItemHeight = paddingTop + paddingBottom;
    int32_t col = 0;
    size_t rowStart = 0;
    const ItemPosition* previous = nullptr;
    listItemPositions.reserve(listVisibleGameData.size());
    const size_t first = listItemPositions.size();
    for (size_t i = first; i < listVisibleGameData.size(); ++i) {
        const int32_t kind = listVisibleGameData[i].itemKind;
        // Each new row starts one gap below the previous slot's bottom edge. With padding 200,
        // size 480 and gap 40 the first row spans -200 to -680 and the second starts at -720.
        const float top = previous ? previous->minOffset.y - verticalSpacing : static_cast<float>(-paddingTop);
        ItemPosition slot;
        slot.itemIndex = static_cast<int32_t>(i);
        if (packList) {
            const float left = static_cast<float>((FIXED_SCREEN_WIDTH - largeItemSize) / 2);
            if (PictureCells::IsMediumKind(kind) && col == 1 && previous) {
                // The second of a pair ends flush with the right edge, so the gap is whatever two
                // squares leave: widths of 1080 and 530 put it at 550, 20 after the first. The
                // row's height was counted with its first slot.
                slot.minOffset = {left + largeItemSize - mediumItemSize, previous->minOffset.y};
                slot.maxOffset = {left + largeItemSize, previous->maxOffset.y};
                col = 0;
            } else if (PictureCells::IsMediumKind(kind)) {
                slot.minOffset = {left, top - mediumItemSize};
                slot.maxOffset = {left + mediumItemSize, top};
                totalItemHeight += mediumItemSize + verticalSpacing;
                col = 1;
            } else {
                // A lone square before a full-width slot is widened over the whole row. Only its x
                // changes, so the top worked out above still holds.
                if (col == 1) SpreadRow(listItemPositions.size() - 1, static_cast<int32_t>(left), largeItemSize);
                slot.minOffset = {left, top - largeItemSize};
                slot.maxOffset = {left + largeItemSize, top};
                totalItemHeight += largeItemSize + verticalSpacing;
                col = 0;
            }
        } else if (PictureCells::IsMediumKind(kind) || kind == GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE) {
            // Remembered for SpreadRow, in case this row ends before it is full.
            if (col == 0) rowStart = listItemPositions.size();
            if (col > 0 && previous) {
                const float x = static_cast<float>(x0 + (horizontalSpacing + mediumItemSize) * col);
                slot.minOffset = {x, previous->minOffset.y};
                slot.maxOffset = {x + mediumItemSize, previous->maxOffset.y};
            } else {
                slot.minOffset = {static_cast<float>(x0), top - mediumItemSize};
                slot.maxOffset = {static_cast<float>(x0 + mediumItemSize), top};
                // Only the slot that opens a row adds to the height; its neighbours copy its top
                // and bottom.
                totalItemHeight += mediumItemSize + verticalSpacing;
            }
            // Back to 0 after the last column, so 0 means that no row is left open.
            col = (col + 1) % columns;
        } else {
            const int32_t h = kind == GameData::ITEM_KIND_MONTH  ? monthItemHeight
                              : kind == GameData::ITEM_KIND_PACK ? mediumItemSize
                                                                 : largeItemSize;
            // Has to run before this slot is pushed, since SpreadRow takes everything from
            // rowStart to the end as the row.
            if (col > 0) SpreadRow(rowStart, x0, rowWidth);
            slot.minOffset = {static_cast<float>(x0), top - h};
            slot.maxOffset = {static_cast<float>(x0 + fullWidth), top};
            totalItemHeight += h + verticalSpacing;
            col = 0;
        }
        listItemPositions.push_back(slot);
        // Taken again after every push, so it always points at the newest slot.
        previous = &listItemPositions.back();
    }
    if (packList && col == 1)
        SpreadRow(listItemPositions.size() - 1, (FIXED_SCREEN_WIDTH - largeItemSize) / 2, largeItemSize);
    else if (!packList && col > 0)
        SpreadRow(rowStart, x0, rowWidth);
    // Every row added a gap below itself, and the last one needs none.
    totalItemHeight -= verticalSpacing;
    if (auto* rt = RectTransform::Of(gameObject)) {
        rt->sizeDelta.y = static_cast<float>(totalItemHeight);
        // Back to the top; StartAtSlot sets its own position after Layout and so is not undone by
        // this.
        gameObject->localPosition.y = 0;
    }
}

// A grid row left short (a full-width slot follows, or the list ends) shares its width among the
// slots it has, so no part of a row stays empty; the slots keep their order and height.
void VerticalListViewController::SpreadRow(size_t first, int32_t x0, int32_t rowWidth) {
    const auto count = static_cast<int32_t>(listItemPositions.size() - first);
    // A full row already has its final places.
    if (count <= 0 || count >= columns) return;
    // Two slots left in a row of 1298 with a gap of 40 get (1298 - 40) / 2 = 629 each, at 0 and
    // 669 from x0.
    const int32_t width = (rowWidth - horizontalSpacing * (count - 1)) / count;
    for (int32_t k = 0; k < count; ++k) {
        ItemPosition& slot = listItemPositions[first + k];
        slot.minOffset.x = static_cast<float>(x0 + (width + horizontalSpacing) * k);
        // The last slot ends exactly on the row's edge and so takes up what the integer division
        // dropped.
        slot.maxOffset.x = k == count - 1 ? static_cast<float>(x0 + rowWidth) : slot.minOffset.x + width;
    }
}
