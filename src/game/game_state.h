/*
 * Holds the values screens leave for one another and the fixed texts and keys they share. The
 * state is made of inline static members, so every file that includes this header sees the same
 * single copy, with no locking around it. Reset restores only part of it, and ResetForTests calls
 * Reset and then restores the rest. A new field therefore belongs in exactly one of the two, or
 * tests would pass its value on to each other.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/records.h"
#include "catalogue/settings_keys.h"

// What passes from one screen to the next: process-wide, never saved, fresh at every launch.
class GlobalGameState {
public:
    enum class GameMode : int32_t { Tutorial = 0, Normal = 1 };

    // -1 cannot be a list position, so it stays distinct from the first entry, 0.
    static inline int32_t selectedCategoryIndex = -1;
    static inline int32_t selectedMenuIndex = -1;  // -1: the menu has not started in this process
    static inline int32_t selectedGameItemIndex = -1;
    // Starts at the first entry rather than at -1, and Reset leaves it alone.
    static inline int32_t selectedMyArtIndex = 0;
    static inline bool requestReplay = false;
    static inline bool requestShowFullScreenAd = false;
    static inline bool newGameFinished = false;
    static inline bool testMode = false;
    static inline bool requestHelp = false;
    static inline bool requestSkip = false;
    static inline bool playGameDataFromTopPage = false;
    // Reset does not touch the mode, so code that switches to Tutorial has to switch back itself.
    static inline GameMode gameMode = GameMode::Normal;
    static inline std::string dateOpenGame;  // "yyyyMMdd"
    // Holds its own copy of the record, so it stays valid when the list it was picked from is
    // reloaded. Empty means nothing picked, which differs from a default GameData.
    static inline std::optional<GameData> pickedItem;

    // Back to the start values of the menu's fields; the others stay as they are.
    static void Reset() {
        selectedCategoryIndex = -1;
        selectedMenuIndex = -1;
        selectedGameItemIndex = -1;
        requestReplay = false;
        requestShowFullScreenAd = false;
        dateOpenGame.clear();
        pickedItem.reset();
    }

    // Every field back to its start value, as in a new process (tests).
    static void ResetForTests() {
        // Comes first to cover the menu's fields; the lines below restore only what Reset leaves.
        Reset();
        selectedMyArtIndex = 0;
        newGameFinished = testMode = requestHelp = requestSkip = playGameDataFromTopPage = false;
        gameMode = GameMode::Normal;
    }
};

// The texts and keys several screens show or use, exactly as written.
struct GlobalConstant {
    static constexpr const char* ErrorRewardAdNotAvailable =
        "No video is available right now.\nPlease try again later.";
    static constexpr const char* ERROR_NETWORK =
        "Cannot reach the network.\nCheck your internet connection and try again.";
    static constexpr const char* ERROR_LOAD_AD_CONFIG =
        "The video offers could not be loaded.\nCheck your internet connection and try again.";
    static constexpr const char* ERROR_LOAD_GAME_DATA =
        "The pictures could not be loaded.\nCheck your internet connection and try again.";
    // An alias, so the key's text has one definition. Changing that text would lose sight of
    // values saved under the old key.
    static constexpr const char* REQUEST_DRAW_THUMB = SettingsKeys::REQUEST_DRAW_THUMB;
    static constexpr const char* REQUEST_DRAW_GAME_VERSION = SettingsKeys::REQUEST_DRAW_GAME_VERSION;
    // Describes stamps in the old pattern only, not the UTC seconds written now.
    static constexpr const char* TIME_FORMAT = CACHE_TIME_FORMAT;
    static constexpr const char* ERROR_BONUS_HAS_CLAIMED = "This bonus has already been claimed.";
    // Despite its prefix, this is the message for a bonus that was claimed successfully.
    static constexpr const char* ERROR_CLAIMED_BONUS_SUCCESS =
        "You have a new bonus!\nIts pictures are in the Bonus category.";
    static constexpr const char* ERROR_BONUS_NOT_SAVED =
        "Your bonus could not be saved.\nCheck your device's storage and try again.";
    // This text and the next two each name a cause; ERROR_PROGRESS_NOT_SAVED names only the failed
    // write.
    static constexpr const char* ERROR_PROGRESS_NOT_SAVED_FULL =
        "Your progress cannot be saved.\nThe device's storage is full.";
    static constexpr const char* ERROR_PROGRESS_NOT_SAVED_READ_ONLY =
        "Your progress cannot be saved.\nThe device's storage is read-only.";
    static constexpr const char* ERROR_PROGRESS_NOT_SAVED_UNREADABLE =
        "Your progress cannot be saved.\nIts file on this device cannot be read.";
    static constexpr const char* ERROR_PROGRESS_NOT_SAVED =
        "Your progress cannot be saved.\nThe device's storage cannot be written to.";
    // Unlike the texts above, this one reports damage found in saved progress, not a failed save.
    static constexpr const char* ERROR_PROGRESS_DAMAGED =
        "Some of your saved progress was damaged.\nThat part was set aside and starts afresh.";
    static constexpr const char* DEFAULT_THUMB = "default_thumb";
    static constexpr const char* ROTATE_HORIZONTAL = "SWIPE HORIZONTALLY TO REVEAL THE PICTURE";
    static constexpr const char* ROTATE_VERTICAL = "SWIPE VERTICALLY TO REVEAL THE PICTURE";
    static constexpr const char* ROTATE_DIAGONALLY = "SWIPE DIAGONALLY TO REVEAL THE PICTURE";
    static constexpr const char* TUT_COMPLETED_KEY = SettingsKeys::TUT_COMPLETED_KEY;
};
