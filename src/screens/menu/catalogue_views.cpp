/*
 * Finds all three elements before it adds a component, so a layout that lacks one is left
 * unchanged and `views` stays as the caller passed it.
 */
#include "screens/menu/catalogue_views.h"

#include "platform/ui/layout_file.h"
#include "screens/menu/pack_controller.h"
#include "screens/menu/picture_list.h"
#include "screens/menu/top_page_pager.h"

bool CatalogueViews::Attach(SceneObject* root, const std::string& file, CatalogueViews& views, std::string& error) {
    SceneObject* content = UiLayout::Find(root, "List/Content");
    SceneObject* pager = UiLayout::Find(root, "TopPanel/Pager");
    SceneObject* pack = UiLayout::Find(root, "PackScreen");
    if (!content || !pager || !pack) {
        // Names only the first missing element, in the order list, pager, pack.
        error = UiLayout::PathOf(file) + ": no element \"" +
                (!content ? "List/Content"
                 : !pager ? "TopPanel/Pager"
                          : "PackScreen") +
                "\"";
        return false;
    }
    views.list = content->AddComponent<VerticalListViewController>();
    views.pager = pager->AddComponent<SnapPagerController>();
    views.pack = PackController::Attach(pack);
    // Must follow the pager's own attachment above, or the pack screen would be handed a null
    // pager.
    views.pack->snapPagerController = views.pager;
    return true;
}
