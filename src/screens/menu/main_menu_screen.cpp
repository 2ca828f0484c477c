// Screen 0 from assets/ui/main_menu.json: the catalogue's views, the settings panel and the menu's
// controller on the elements it finds by name.
#include "catalogue/global_data.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/ui_group.h"
#include "screen_kit/screen_kit.h"
#include "screen_kit/sound_manager.h"
#include "screens/menu/catalogue_views.h"
#include "screens/menu/daily_streak.h"
#include "screens/menu/main_menu.h"
#include "screens/menu/top_page_pager.h"
#include "screens/settings/settings_controller.h"

namespace {

// The elements of the layout the menu needs.
struct MenuParts {
    // All ten pointers are non-null once FindParts has returned true; after a failure some may be
    // set and others null.
    SceneObject* list = nullptr;
    SceneObject* settingsPanel = nullptr;
    SceneObject* settings = nullptr;
    SceneObject* news = nullptr;
    SceneObject* topPanel = nullptr;
    SceneObject* bar = nullptr;
    SceneObject* barContent = nullptr;
    SceneObject* bottom = nullptr;
    SceneObject* tabs = nullptr;
    SceneObject* particles = nullptr;
};

// Fills the parts and checks what the later steps take for granted. On false, the error names the
// layout and the problem.
bool FindParts(SceneObject* root, const char* layout, MenuParts& p, std::string& error) {
    bool missing = false;
    const auto need = [&](const char* path) -> SceneObject* {
        SceneObject* o = UiLayout::Find(root, path);
        // The search goes on after a miss, but the first one keeps the message: with both
        // "PnlNews" and "UIParticles" absent, the error names "PnlNews".
        if (!o && !missing) {
            error = UiLayout::PathOf(layout) + ": no element \"" + path + "\"";
            missing = true;
        }
        return o;
    };
    p.list = need("List");
    // The inner panel receives the settings controller, while its parent carries the group that
    // shows and hides the whole screen.
    p.settingsPanel = need("PnlSettings/Panel");
    p.settings = need("PnlSettings");
    p.news = need("PnlNews");
    p.topPanel = need("TopPanel");
    p.bar = need("TopPanel/CategoryBar");
    p.barContent = need("TopPanel/CategoryBar/Content");
    p.bottom = need("PnlBottom");
    p.tabs = need("PnlBottom/BottomMenu");
    p.particles = need("UIParticles");
    // Must precede the checks below, which use the pointers without testing them.
    if (missing) return false;
    // Just the number of names is used. It has to equal the number of handlers in BindTabs, which
    // indexes the same children by position.
    const char* tabNames[] = {"Library", "Daily", "", "News", "Settings"};
    if (p.tabs->children().size() != std::size(tabNames)) {
        error = UiLayout::PathOf(layout) + ": \"PnlBottom/BottomMenu\" must hold 5 tabs (the third one unused)";
        return false;
    }
    // SetShown quietly ignores a null group, so a panel without one would never switch; here it
    // stops the build instead.
    if (!p.list->GetComponent<UiGroup>() || !p.settings->GetComponent<UiGroup>() || !p.news->GetComponent<UiGroup>() ||
        !p.topPanel->GetComponent<UiGroup>()) {
        error = UiLayout::PathOf(layout) + ": \"List\", \"PnlSettings\", \"PnlNews\" and \"TopPanel\" need a group";
        return false;
    }
    return true;
}

// Relies on FindParts for the groups and on CatalogueViews::Attach for a non-null list.
MainMenuController* AddMenu(SceneObject* root, const MenuParts& p, const CatalogueViews& views) {
    auto* menu = root->AddComponent<MainMenuController>();
    menu->topPanel = p.topPanel;
    menu->verticalListView = views.list;
    menu->snapPagerController = views.pager;
    menu->packController = views.pack;
    menu->listGameDataScrollRect = p.list->GetComponent<UiGroup>();
    menu->pnlSettings = p.settings->GetComponent<UiGroup>();
    menu->pnlNews = p.news->GetComponent<UiGroup>();
    menu->pnlBottom = p.bottom;
    menu->bottomMenu = p.tabs;
    // This element and PanelBlock2 are looked up outside FindParts, so a layout that lacks them
    // still builds and leaves these pointers null.
    menu->bottomMenuIndicator = UiLayout::Find(root, "PnlBottom/BottomMenuIndicator");
    menu->panelBlock2 = UiLayout::Find(root, "PanelBlock2");
    menu->uiParticlesParent = p.particles;
    menu->topCategoryList = p.bar;
    menu->topCategoryListContent = p.barContent;
    // Taps and scrolling in the main list are reported to the menu; a pack's list has the
    // PackController as its delegate instead.
    views.list->verticalListViewDelegate = menu;
    return menu;
}

void BindTabs(MainMenuController* menu, SceneObject* tabs) {
    using Handler = void (MainMenuController::*)(Button*);
    // Handler i serves child i of the row. Index 2 is null, so the third tab gets no listener.
    const Handler handlers[] = {&MainMenuController::OnLibraryMenuClicked, &MainMenuController::OnDailyMenuClicked,
                                nullptr, &MainMenuController::OnNewsMenuClicked,
                                &MainMenuController::OnSettingsMenuClicked};
    for (size_t i = 0; i < std::size(handlers); ++i) {
        auto* button = tabs->children()[i]->GetComponent<Button>();
        if (!handlers[i] || !button) continue;
        // The handler is captured by value because the array is local to this function. The button
        // is passed along so that the handler can compare it with the selected tab.
        button->AddListener([menu, button, h = handlers[i]] { (menu->*h)(button); });
    }
    // Selects the library without running its handler. TabAt reads bottomMenu, so AddMenu must
    // have set it.
    menu->selectedBottomItem = menu->TabAt(MainMenuController::TAB_LIBRARY);
}

}  // namespace

bool MainMenuScreen::Build(std::string& error) {
    SceneObject* root = UiLayout::Instantiate(LAYOUT, nullptr, error);
    if (!root) return false;
    root->AddComponent<CanvasScaleController>();
    CatalogueViews views;
    if (!CatalogueViews::Attach(root, LAYOUT, views, error)) return false;
    MenuParts parts;
    // Runs before any of the parts is used; a failure here or above ends the build with the error
    // set.
    if (!FindParts(root, LAYOUT, parts, error)) return false;
    parts.settingsPanel->AddComponent<SettingsController>();
    // The callback is static and may be called when there is no menu, so it looks the instance up
    // on each call instead of capturing one. It lays the pages out again with those the settings
    // now allow.
    SettingsController::onPromotionChanged = [] {
        MainMenuController* menu = MainMenuController::instance;
        if (menu && menu->snapPagerController && GlobalData::pageItemDataList)
            menu->snapPagerController->PreparePages(
                SettingsController::PagesShown(GlobalData::pageItemDataList->pages));
    };
    // AsyncRevealCell looks for this component when it reveals a finished picture.
    parts.particles->AddComponent<UIParticles>();
    // The streak is optional: a layout without the element builds all the same.
    if (SceneObject* streak = UiLayout::Find(root, "Streak")) streak->AddComponent<DailyStreakView>();
    BindTabs(AddMenu(root, parts, views), parts.tabs);
    MainMenuController::RouteGameStarts();
    // Comes last, when the tree has all its components and listeners; its result is the result of
    // the build.
    return ScreenKit::Install(root, error);
}
