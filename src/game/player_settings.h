#pragma once

#include <algorithm>

#include "platform/core/settings_store.h"

// The player's controls to taste, read from the settings store where they are used (the cloud, the
// sound, the transitions), so they hold from the first frame whether or not a settings panel lives.
struct PlayerSettings {
    // Percentages: 0 is silent (as the switch turned off), 100 the game's own level.
    static constexpr const char* MUSIC_VOLUME = "setting_music_volume";
    static constexpr const char* EFFECTS_VOLUME = "setting_effects_volume";
    // How far a swipe turns the cloud, in per cent of the usual.
    static constexpr const char* TURN_SENSITIVITY = "setting_turn_sensitivity";
    static constexpr int MIN_SENSITIVITY = 25, MAX_SENSITIVITY = 300;
    // 1: no particle bursts, short fades.
    static constexpr const char* REDUCED_MOTION = "setting_reduced_motion";
    // 1: the interface's text a size larger.
    static constexpr const char* LARGER_TEXT = "setting_larger_text";
    static constexpr float LARGER_TEXT_SCALE = 1.2f;
    static constexpr float SHORT_FADE_SECONDS = 0.08f;
    // The swatch picked for the interface's accent: 0 and 1 are colours, 2 the game's own blue.
    static constexpr const char* ACCENT_INDEX = "setting_selected_color";
    static constexpr int DEFAULT_ACCENT_INDEX = 2;

    static float MusicVolume() { return Percent(MUSIC_VOLUME, 0, 100); }
    static float EffectsVolume() { return Percent(EFFECTS_VOLUME, 0, 100); }
    static float TurnSensitivity() { return Percent(TURN_SENSITIVITY, MIN_SENSITIVITY, MAX_SENSITIVITY); }
    static bool ReducedMotion() { return SettingsStore::GetInt(REDUCED_MOTION, 0) == 1; }
    static bool LargerText() { return SettingsStore::GetInt(LARGER_TEXT, 0) == 1; }
    static int AccentIndex() { return SettingsStore::GetInt(ACCENT_INDEX, DEFAULT_ACCENT_INDEX); }

private:
    static float Percent(const char* key, int low, int high) {
        return static_cast<float>(std::clamp(SettingsStore::GetInt(key, 100), low, high)) / 100.0f;
    }
};
