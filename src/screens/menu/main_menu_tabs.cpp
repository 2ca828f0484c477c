// The tab row of the main menu: library, daily, news and settings, each showing its panel.
#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "platform/anim/animator.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/ui_group.h"
#include "screens/menu/main_menu.h"
#include "screens/menu/top_page_pager.h"

void MainMenuController::SetShown(UiGroup* group, bool shown) {
    if (!group) return;
    if (shown)
        group->Show();
    else
        group->Hide();
}

// Null for an index outside the row, for a missing row and for a child that has no Button.
Button* MainMenuController::TabAt(int32_t index) const {
    if (!bottomMenu || index < 0 || index >= static_cast<int32_t>(bottomMenu->children().size())) return nullptr;
    return bottomMenu->children()[index]->GetComponent<Button>();
}

// The animator and the "Highlight" child are each optional, so a tab may have either, both or
// neither.
void MainMenuController::MarkTab(Button* tab, bool selected) {
    if (!tab) return;
    if (auto* a = tab->gameObject->GetComponent<Animator>()) a->SetBool("IsSelected", selected);
    if (SceneObject* mark = UiLayout::Find(tab->gameObject, "Highlight")) mark->activeSelf = selected;
}

// Call it before OnMenuItemClicked. That one makes the button the selected tab, after which the
// first test here would return and leave the category bar and the pager as they were.
void MainMenuController::EnableDisableTopCategory(Button* button, bool enable) {
    if (button == selectedBottomItem) return;
    if (topPanel) SetShown(topPanel->GetComponent<UiGroup>(), enable);
    if (!snapPagerController) return;
    if (enable)
        snapPagerController->ResumeLayout();
    else
        snapPagerController->SuspendLayout();
}

// The tap's sound comes from the button itself, as every button's does.
void MainMenuController::OnMenuItemClicked(Button* button) {
    if (button == selectedBottomItem) return;
    // The old tab is unmarked while selectedBottomItem still points to it; a null one is accepted.
    MarkTab(selectedBottomItem, false);
    MarkTab(button, true);
    selectedBottomItem = button;
}

// Chooses between three panels with two flags: (true, false) shows the list, (false, true) the
// settings and (false, false) the news.
void MainMenuController::SetListShown(bool list, bool settings) {
    SetShown(listGameDataScrollRect, list);
    SetShown(pnlSettings, settings);
    SetShown(pnlNews, !list && !settings);
}

void MainMenuController::OnLibraryMenuClicked(Button* button) {
    EnableDisableTopCategory(button, true);
    OnMenuItemClicked(button);
    ++listGeneration;
    if (verticalListView) verticalListView->enableHideColored = true;
    // With no category chosen yet, the library falls back to the first one.
    if (GlobalGameState::selectedCategoryIndex < 0) GlobalGameState::selectedCategoryIndex = 0;
    const int32_t index = GlobalGameState::selectedCategoryIndex;
    if (GlobalData::ListGameData.empty()) {
        // The bound matters while the category bar is still empty: index 0 is not below size 0, so
        // nothing is loaded.
        if (index < static_cast<int32_t>(GlobalData::ListCategory.size()))
            LoadGameDataForCategory(GlobalData::ListCategory[index]);
    } else if (verticalListView) {
        // No slot is passed here, unlike on the return from a picture.
        verticalListView->PrepareListGameData(GlobalData::ListGameData, TopOffset());
    }
    SetListShown(true, false);
    // Remembered so that AsyncStartAtItemIndex can reopen this tab after a picture.
    GlobalGameState::selectedMenuIndex = TAB_LIBRARY;
}

void MainMenuController::OnDailyMenuClicked(Button* button) {
    EnableDisableTopCategory(button, false);
    OnMenuItemClicked(button);
    ++listGeneration;
    // Set before the list is prepared, as in the library handler, which sets the opposite value.
    if (verticalListView) verticalListView->enableHideColored = false;
    // An empty daily list is treated like one that has not come: it is requested again on the next
    // tap.
    if (GlobalData::dailyDataList && !GlobalData::dailyDataList->dataList.empty()) {
        if (verticalListView)
            verticalListView->PrepareListGameData(GlobalData::dailyDataList->dataList, DEFAULT_PADDING_TOP);
    } else {
        // Not awaited, so the tab opens without waiting for the download.
        StartCoroutine(AsyncLoadDailyItem());
    }
    SetListShown(true, false);
    GlobalGameState::selectedMenuIndex = TAB_DAILY;
}

void MainMenuController::OnNewsMenuClicked(Button* button) {
    // The news has no use for the category bar, so it is hidden and the pager's layout suspended
    // until the library is opened again.
    EnableDisableTopCategory(button, false);
    OnMenuItemClicked(button);
    ++listGeneration;
    SetListShown(false, false);
    GlobalGameState::selectedMenuIndex = TAB_NEWS;
}

void MainMenuController::OnSettingsMenuClicked(Button* button) {
    EnableDisableTopCategory(button, false);
    OnMenuItemClicked(button);
    ++listGeneration;
    SetListShown(false, true);
    GlobalGameState::selectedMenuIndex = TAB_SETTINGS;
}
