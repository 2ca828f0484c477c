/*
 * Looks forward from the picture just played for the next one worth opening, and gives its
 * position in the list. The scan does not wrap round to the entries before it.
 */
#include "screens/game_screen/next_picture.h"

#include <algorithm>

#include "catalogue/global_data.h"

namespace {

// A cell that opens its picture at a tap, with no video or purchase before it.
bool OpensAtATap(const GameData& g) {
    // Kinds not named here count as openable, so a new locked kind must be added to the list.
    switch (g.itemKind) {
        case GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM:
        case GameData::ITEM_KIND_VIDEO_REWARD_LARGE:
        case GameData::ITEM_KIND_NEW_VIDEO_REWARD_MEDIUM:
        case GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE:
        case GameData::ITEM_KIND_PURCHASE:
        case GameData::ITEM_KIND_MONTH:
        case GameData::ITEM_KIND_PACK: return false;
        default: return true;
    }
}

}  // namespace

std::optional<size_t> NextUnsolvedPicture(const std::vector<GameData>& list, int32_t played) {
    const auto at = std::find_if(list.begin(), list.end(), [played](const GameData& g) { return g.itemID == played; });
    if (at == list.end()) return std::nullopt;
    // With IDs 5, 7, 9, `played` 5 and 7 finished, the result is index 2.
    for (auto it = at + 1; it != list.end(); ++it)
        if (OpensAtATap(*it) && !it->isFinished && !GlobalData::IsGameFinished(it->itemID))
            return static_cast<size_t>(it - list.begin());
    return std::nullopt;
}
