#pragma once

// Screen metrics as the backend reports them (pixels and dots per inch).
struct Screen {
    static inline int width = 540;
    static inline int height = 960;
    static inline float dpi = 160.0f;
};
