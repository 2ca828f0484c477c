#pragma once

#include <string>

// A screen of its own around the settings panel, until the main menu hosts the panel as a tab.
struct SettingsScreen {
    // Beside the menu (0), the game (1) and the tutorial (2).
    static constexpr int INDEX = 3;
    // Where its back button returns.
    static inline int backScreen = 0;
    static bool Build(std::string& error);
};
