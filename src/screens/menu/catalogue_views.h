#pragma once

#include <string>

class PackController;
class SceneObject;
class SnapPagerController;
class VerticalListViewController;

// The catalogue's views in a screen's layout: the picture list on "List/Content", the top-page
// pager on "TopPanel/Pager" and the pack screen on "PackScreen", which hides the pager while open.
struct CatalogueViews {
    VerticalListViewController* list = nullptr;
    SnapPagerController* pager = nullptr;
    PackController* pack = nullptr;

    // False (and which element is missing) when the layout `file` under `root` lacks one.
    static bool Attach(SceneObject* root, const std::string& file, CatalogueViews& views, std::string& error);
};
