/*
 * Checks the game's process-wide state and the keys of its saved settings. The first test works on
 * static fields that outlive a test, so it begins and ends with ResetForTests; the second goes
 * through the settings store, writing, saving and reloading before it compares.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/game_state.h"
#include "store_fixtures.h"

namespace {

TEST(GlobalGameStateTest, StartValuesAndReset) {
    GlobalGameState::ResetForTests();
    EXPECT_EQ(GlobalGameState::gameMode, GlobalGameState::GameMode::Normal);
    EXPECT_FALSE(GlobalGameState::pickedItem);
    EXPECT_EQ(GlobalGameState::selectedMenuIndex, -1);
    // Pins the numbers behind the modes, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(GlobalGameState::GameMode::Tutorial), 0);
    EXPECT_EQ(static_cast<int>(GlobalGameState::GameMode::Normal), 1);

    // Every field gets a value unlike its start value, so one that Reset skips can be told from
    // one it restores.
    GlobalGameState::selectedCategoryIndex = 2;
    GlobalGameState::selectedMenuIndex = 1;
    GlobalGameState::selectedGameItemIndex = 5;
    GlobalGameState::selectedMyArtIndex = 3;
    GlobalGameState::requestReplay = GlobalGameState::requestShowFullScreenAd = true;
    GlobalGameState::newGameFinished = GlobalGameState::testMode = GlobalGameState::requestHelp = true;
    GlobalGameState::requestSkip = GlobalGameState::playGameDataFromTopPage = true;
    GlobalGameState::gameMode = GlobalGameState::GameMode::Tutorial;
    GlobalGameState::dateOpenGame = "20261223";
    GlobalGameState::pickedItem = GameData{};
    GlobalGameState::Reset();
    EXPECT_EQ(GlobalGameState::selectedCategoryIndex, -1);
    EXPECT_EQ(GlobalGameState::selectedMenuIndex, -1);
    EXPECT_EQ(GlobalGameState::selectedGameItemIndex, -1);
    EXPECT_FALSE(GlobalGameState::requestReplay);
    EXPECT_FALSE(GlobalGameState::requestShowFullScreenAd);
    EXPECT_EQ(GlobalGameState::dateOpenGame, "");
    EXPECT_FALSE(GlobalGameState::pickedItem);
    // Left as they were.
    EXPECT_EQ(GlobalGameState::gameMode, GlobalGameState::GameMode::Tutorial);
    EXPECT_EQ(GlobalGameState::selectedMyArtIndex, 3);
    // Joined into one check: a failure does not say which flag was cleared.
    EXPECT_TRUE(GlobalGameState::testMode && GlobalGameState::newGameFinished && GlobalGameState::requestHelp &&
                GlobalGameState::requestSkip && GlobalGameState::playGameDataFromTopPage);
    // Reset keeps the Tutorial mode and these flags, which would otherwise leak into later tests
    // in the same process.
    GlobalGameState::ResetForTests();
}

using GlobalConstantTest = FreshStoreTest;

// The settings keys name separate entries, and what the game stores under them outlives the process.
TEST_F(GlobalConstantTest, SettingsKeysAreDistinctAndSurviveARestart) {
    const char* keys[] = {GlobalConstant::TUT_COMPLETED_KEY, GlobalConstant::REQUEST_DRAW_THUMB,
                          GlobalConstant::REQUEST_DRAW_GAME_VERSION};
    EXPECT_EQ(SettingsStore::GetInt(GlobalConstant::TUT_COMPLETED_KEY), 0);  // a first launch
    // Distinct non-zero values expose a shared key: if the first two were equal, the first would
    // read back 11, not 10.
    for (int i = 0; i < 3; ++i) SettingsStore::SetInt(keys[i], 10 + i);
    SettingsStore::Save();
    SettingsStore::Reload();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SettingsStore::GetInt(keys[i]), 10 + i) << keys[i];
}

}  // namespace
