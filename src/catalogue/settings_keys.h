#pragma once

// Keys of the game's own entries in the key-value settings store (integers).
struct SettingsKeys {
    // 1 once the tutorial has been completed; absent (0) before.
    static constexpr const char* TUT_COMPLETED_KEY = "TUT_COMPLETED_KEY";
    // itemID and version of the picture in play when the app was paused after solving it.
    static constexpr const char* REQUEST_DRAW_THUMB = "request_draw_thumb";
    static constexpr const char* REQUEST_DRAW_GAME_VERSION = "request_draw_version";
    // Index into the rate-us schedule.
    static constexpr const char* CURRENT_DELAY_GAME_FINISHED = "current_delay_game_finished";
};
