#include "screens/game_screen/next_picture.h"

#include <gtest/gtest.h>

#include "store_fixtures.h"

namespace {

GameData Cell(int32_t id, int kind = GameData::ITEM_KIND_FREE_MEDIUM, bool finished = false) {
    GameData g;
    g.itemID = id;
    g.itemKind = kind;
    g.isFinished = finished;
    return g;
}

using NextPictureTest = FreshStoreTest;

TEST_F(NextPictureTest, TheNextUnsolvedPictureAfterThePlayedOne) {
    GlobalData::InitGlobalData();
    ASSERT_EQ(GlobalData::AddFinished({5}), StoreFault::None);
    const std::vector<GameData> list = {Cell(1),
                                        Cell(2),
                                        Cell(3, GameData::ITEM_KIND_MONTH),
                                        Cell(4, GameData::ITEM_KIND_FREE_LARGE, true),
                                        Cell(5),
                                        Cell(6, GameData::ITEM_KIND_PACK),
                                        Cell(7, GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM),
                                        Cell(8, GameData::ITEM_KIND_NEW_ART_LARGE),
                                        Cell(9)};
    const struct {
        int32_t played;
        std::optional<size_t> next;
    } cases[] = {
        {1, 1},             // the one after
        {2, 7},             // past a header, a finished cell, one in the finished list, a pack, a video
        {8, 8},             // the last one
        {9, std::nullopt},  // the end of the list
        {42, std::nullopt}  // not in this list (a pack's picture)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.played);
        EXPECT_EQ(NextUnsolvedPicture(list, c.played), c.next);
    }
}

}  // namespace
