/*
 * Places picture cells and fills them: it turns a slot into a rectangle, puts sprites into images,
 * and supplies the colour and piece count of unsolved tiles. The SetImage overloads all end in
 * Show, which changes the image only when the sprite has pixels, so a failure leaves the
 * placeholder alone. The functions keep no state of their own; CategoryColour reads the shared
 * category list, so its answer follows the order of the bar. The kind tests sort record kinds by
 * size and by video reward.
 */
#include "screens/menu/picture_cells.h"

#include "catalogue/global_data.h"
#include "catalogue/records.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/util.h"

namespace PictureCells {

// Anchors the cell to the content's top-left corner and moves it by its pivot. A slot from (20,
// -320) to (520, -20) has size (500, 300); with a pivot of (0.5, 0.5) the cell is positioned at
// (270, -170).
void Place(SceneObject* cell, const ItemPosition& slot) {
    auto* rt = RectTransform::Of(cell);
    if (!rt) return;
    rt->anchorMin = rt->anchorMax = {0, 1};
    const glm::vec2 size = slot.maxOffset - slot.minOffset;
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(slot.minOffset + rt->pivot * size);
}

bool IsUsable(const std::shared_ptr<Sprite>& sprite) {
    // The order matters: the sprite and its texture are tested before the texture's size is read.
    return sprite && sprite->texture && sprite->texture->width > 0 && sprite->texture->height > 0;
}

// Changes nothing unless both the image and the sprite are usable. On success it also activates
// the object, which may have been hidden until then.
static bool Show(Image* image, std::shared_ptr<Sprite> sprite) {
    if (!image || !IsUsable(sprite)) return false;
    image->sprite = std::move(sprite);
    image->gameObject->activeSelf = true;
    return true;
}

bool SetImage(Image* image, const std::string& fileName) {
    const std::string path = FileSystem::DataPath(fileName);
    // A file that is not there yet is an ordinary case, so it returns false without a warning.
    if (!image || !FileSystem::Exists(path)) return false;
    try {
        return Show(image, Util::CreateSprite(path));
    } catch (const std::exception& e) {
        // Gone or unreadable since it was looked for: the placeholder stays.
        Log::Warning(fileName + ": " + e.what());
        return false;
    }
}

bool SetImage(Image* image, const std::vector<uint8_t>& bytes) {
    return image && Show(image, Util::CreateSprite(bytes));
}

bool SetImage(Image* image, std::shared_ptr<Sprite> sprite) { return Show(image, std::move(sprite)); }

glm::vec4 CategoryColour(const std::vector<int32_t>& categoryIds) {
    static constexpr glm::vec4 PALETTE[] = {
        {0.17f, 0.36f, 0.55f, 1}, {0.52f, 0.25f, 0.38f, 1}, {0.20f, 0.45f, 0.37f, 1}, {0.55f, 0.38f, 0.16f, 1},
        {0.36f, 0.27f, 0.58f, 1}, {0.15f, 0.44f, 0.50f, 1}, {0.50f, 0.27f, 0.22f, 1}, {0.31f, 0.40f, 0.20f, 1},
    };
    constexpr size_t COLOURS = sizeof(PALETTE) / sizeof(PALETTE[0]);
    // Pictures without a category get a neutral colour that is not in the palette.
    if (categoryIds.empty()) return {0.17f, 0.20f, 0.31f, 1};
    // By the category's place in the bar, so that neighbours (and any eight) differ.
    const auto& bar = GlobalData::ListCategory;
    // The first category decides. Place 9 in the bar gives 9 % 8 = 1, the second colour, which it
    // shares with place 1.
    for (size_t i = 0; i < bar.size(); ++i)
        if (bar[i].categoryID == categoryIds.front()) return PALETTE[i % COLOURS];
    // A category the bar does not know: its id, mixed so that neighbouring ids land apart.
    auto h = static_cast<uint32_t>(categoryIds.front());
    // Done in unsigned arithmetic, so a negative id or an overflowing product wraps, and the
    // remainder stays within the palette.
    h ^= h >> 16;
    h *= 0x45d9f3bu;
    h ^= h >> 16;
    return PALETTE[h % COLOURS];
}

std::string PieceCount(int32_t pieces) {
    std::string digits = std::to_string(pieces);
    // Works from the right, so an insertion does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. Up to three digits the loop does not run.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return digits + (pieces == 1 ? " piece" : " pieces");
}

bool IsMediumKind(int32_t k) {
    return k == GameData::ITEM_KIND_FREE_MEDIUM || k == GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM ||
           k == GameData::ITEM_KIND_NEW_ART_MEDIUM || k == GameData::ITEM_KIND_NEW_VIDEO_REWARD_MEDIUM;
}
bool IsLargeKind(int32_t k) {
    return k == GameData::ITEM_KIND_FREE_LARGE || k == GameData::ITEM_KIND_VIDEO_REWARD_LARGE ||
           k == GameData::ITEM_KIND_NEW_ART_LARGE || k == GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE;
}
// Overlaps the two tests above: each of these four kinds is also a medium or a large one.
bool IsVideoKind(int32_t k) {
    return k == GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM || k == GameData::ITEM_KIND_VIDEO_REWARD_LARGE ||
           k == GameData::ITEM_KIND_NEW_VIDEO_REWARD_MEDIUM || k == GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE;
}

}  // namespace PictureCells
