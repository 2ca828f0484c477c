#pragma once

#include <string>

// `shardlume --ui-gallery`: one screen with every widget of the UI layer (assets/ui/gallery.json)
// for checking by eye and for screenshots.
struct UiGallery {
    // Builds the screen; on a layout that does not read, logs why and returns false.
    static bool Build(std::string& error);
};
