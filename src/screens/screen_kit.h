#pragma once

#include <string>

class PackController;
class SceneObject;
class SnapPagerController;
class VerticalListViewController;

// What every screen carries beside its own layout: the app's sound manager, the dialog panel and
// the touch-blocking cover over everything.
struct ScreenKit {
    // Under the screen's canvas; false (and why) when a file does not read.
    static bool Install(SceneObject* canvas, std::string& error);
    // Fades the cover in, then loads screen `index` once it is opaque.
    static void LoadScreenBehindCover(int index);
    // Loads screen `index` at the end of this frame, behind a cover its caller has already faded in.
    static void LoadScreenNow(int index);

    // The catalogue's views in a screen's layout: the picture list on "List/Content", the top-page
    // pager on "TopPanel/Pager" and the pack screen on "PackScreen", which hides the pager while open.
    struct CatalogueViews {
        VerticalListViewController* list = nullptr;
        SnapPagerController* pager = nullptr;
        PackController* pack = nullptr;
    };
    // False (and which element is missing) when the layout `file` under `root` lacks one.
    static bool AttachCatalogueViews(SceneObject* root, const std::string& file, CatalogueViews& views,
                                     std::string& error);
};
