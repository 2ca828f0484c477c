#pragma once

// Screen metrics as the backend reports them (pixels and dots per inch).
struct Screen {
    static inline int width = 540;
    static inline int height = 960;
    static inline float dpi = 160.0f;

    // The safe area (pixels, origin bottom left): what notches and system bars leave. A height of
    // 0 means the whole screen, as on the desktop.
    static inline float safeX = 0;
    static inline float safeY = 0;
    static inline float safeWidth = 0;
    static inline float safeHeight = 0;
    static float SafeHeight() { return safeHeight > 0 ? safeHeight : static_cast<float>(height); }
};
