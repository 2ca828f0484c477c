#pragma once

#include <algorithm>
#include <cmath>

// A rectangle on the desktop (window manager units, y down); none when w is 0.
struct DesktopRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Screen metrics as the backend reports them (pixels and dots per inch). `width` and `height` are
// the game's area: the whole window, or a portrait column of it when the window is wider than the
// game's layouts are made for; everything above the backend works in the area's pixels.
struct Screen {
    static inline int width = 540;
    static inline int height = 960;
    static inline float dpi = 160.0f;

    // The window's drawable pixels and where the area's bottom-left corner lies in them.
    static inline int windowWidth = 540;
    static inline int windowHeight = 960;
    static inline int originX = 0;
    static inline int originY = 0;
    // The widest area (width / height) the layouts read well at: a phone's 9:16, a tablet's 3:4;
    // 0: the whole window, however wide (what has no layout to keep, such as a bare scene).
    static constexpr float PHONE_ASPECT = 9.0f / 16.0f;
    static constexpr float TABLET_ASPECT = 3.0f / 4.0f;
    static inline float maxAspect = 0;

    // Where the window is and what its display leaves for windows, for tests that check the window
    // opened on screen.
    static inline DesktopRect window;
    static inline DesktopRect usableDisplay;

    // Lays the area into a window of w x h pixels: centred as a column when the window is too wide.
    static void FitArea(int w, int h) {
        windowWidth = w;
        windowHeight = h;
        const int widest = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * maxAspect)));
        width = maxAspect > 0 ? std::min(w, widest) : w;
        height = h;
        originX = (w - width) / 2;
        originY = 0;
    }

    // The safe area (pixels, origin bottom left): what notches and system bars leave. A height of
    // 0 means the whole screen, as on the desktop.
    static inline float safeX = 0;
    static inline float safeY = 0;
    static inline float safeWidth = 0;
    static inline float safeHeight = 0;
    static float SafeHeight() { return safeHeight > 0 ? safeHeight : static_cast<float>(height); }
};
