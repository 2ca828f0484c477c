// Back in the main menu from a picture: the tab, the category and the list's place as they were, the
// finished picture revealed in its cell.
#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "platform/core/settings_store.h"
#include "platform/ui/controls.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/sound_manager.h"
#include "screen_kit/transitions.h"
#include "screens/menu/main_menu.h"
#include "screens/menu/top_page_pager.h"
#include "screens/settings/settings_controller.h"

// Records are handed to the game screen by value: what it learnt about the picked one goes back
// into the lists the menu shows again.
void MainMenuController::ApplyPickedRecord() {
    // Null when no picture was picked, in which case the lists stay as they are.
    const auto& picked = GlobalGameState::pickedItem;
    if (!picked) return;
    const bool finished = picked->isFinished || GlobalData::IsGameFinished(picked->itemID);
    if (!finished) return;
    // Goes through the whole list without stopping at the first match, so duplicates of an id are
    // all marked. It can set the flag but not clear it.
    auto mark = [&](std::vector<GameData>& list) {
        for (GameData& g : list)
            if (g.itemID == picked->itemID) g.isFinished = true;
    };
    mark(GlobalData::ListGameData);
    // The daily list may not have been loaded yet.
    if (GlobalData::dailyDataList) mark(GlobalData::dailyDataList->dataList);
}

// Rebuilds the menu in steps with a frame between them, behind the progress dialog and the
// blocking panel, which go away near the end.
Task MainMenuController::AsyncStartAtItemIndex() {
    SettingsStore::DeleteKey(GlobalConstant::REQUEST_DRAW_THUMB);
    SettingsStore::DeleteKey(GlobalConstant::REQUEST_DRAW_GAME_VERSION);
    co_await Wait::NextFrame();
    // Has to come before the lists are handed to PrepareListGameData below, or the finished
    // picture would still be listed as unfinished.
    ApplyPickedRecord();
    categoryBar.LoadCategoryUI(GlobalData::ListCategory);
    co_await Wait::NextFrame();
    if (GlobalData::pageItemDataList && snapPagerController)
        snapPagerController->PreparePages(SettingsController::PagesShown(GlobalData::pageItemDataList->pages));
    co_await Wait::NextFrame();
    const int32_t category = GlobalGameState::selectedCategoryIndex;
    // A negative index means no category was chosen, so none is marked in the bar.
    if (category >= 0) categoryBar.SelectCategoryAtIndex(category);
    co_await Wait::NextFrame();
    // May be null for an index outside the tab row; MarkTab accepts that.
    Button* t = TabAt(GlobalGameState::selectedMenuIndex);
    MarkTab(t, true);
    bool reveal = false;
    const int32_t slot = GlobalGameState::selectedGameItemIndex;
    switch (GlobalGameState::selectedMenuIndex) {
        case TAB_LIBRARY:
            if (verticalListView) {
                verticalListView->enableHideColored = true;
                verticalListView->DisableScrollHandler();
                // Passing the slot opens the list at the picture that was left; the tab handlers
                // call this without one. Scroll handling is off while the list is rebuilt.
                verticalListView->PrepareListGameData(GlobalData::ListGameData, TopOffset(), slot);
                verticalListView->EnableScrollHandler();
            }
            // Left before the first category had come: it comes now.
            if (GlobalData::ListGameData.empty() && category >= 0 &&
                category < static_cast<int32_t>(GlobalData::ListCategory.size()))
                LoadGameDataForCategory(GlobalData::ListCategory[category]);
            reveal = true;
            break;
        case TAB_DAILY:
            // Works because selectedBottomItem is not yet this tab: the call returns at once for
            // the tab already selected.
            EnableDisableTopCategory(t, false);
            if (verticalListView) {
                verticalListView->enableHideColored = false;
                verticalListView->DisableScrollHandler();
                static const std::vector<GameData> none;
                verticalListView->PrepareListGameData(
                    GlobalData::dailyDataList ? GlobalData::dailyDataList->dataList : none, DEFAULT_PADDING_TOP, slot);
                verticalListView->EnableScrollHandler();
            }
            SetListShown(true, false);
            reveal = true;
            break;
        case TAB_NEWS: OnNewsMenuClicked(t); break;
        case TAB_SETTINGS: OnSettingsMenuClicked(t); break;
        default: break;
    }
    // Needs a tab with a picture list, a newly finished picture, and a start from the list rather
    // than from the top pages.
    if (reveal && GlobalGameState::newGameFinished && !GlobalGameState::playGameDataFromTopPage && verticalListView) {
        if (SceneObject* cell = verticalListView->GetPositionOfLastItem()) {
            // Hidden before the blocking panel fades, so the picture is not seen ahead of its
            // reveal.
            if (auto* source = cell->GetComponent<ItemDataSource>()) source->Hide();
            StartCoroutine(AsyncRevealCell(cell));
        }
    }
    co_await Wait::NextFrame();
    PanelBlockTouchController::AnimateFadeOut();
    DialogManager::CloseProgressDialog();
    // Set this late for the sake of the list tabs; the news and settings handlers have already set
    // it themselves.
    if (t) selectedBottomItem = t;
    co_await Wait::Seconds(PanelBlockTouchController::FadeTime());
    if (GlobalGameState::requestShowFullScreenAd) GlobalGameState::requestShowFullScreenAd = false;
}

// Expects a cell its caller has already hidden, and shows it again after one second.
Task MainMenuController::AsyncRevealCell(SceneObject* cell) {
    co_await Wait::Seconds(1);
    // The cell may have left the view meanwhile: only the one that holds the slot now is touched.
    if (!verticalListView || verticalListView->GetPositionOfLastItem() != cell) co_return;
    if (uiParticlesParent) {
        // The particles are optional: without them the cell still appears.
        if (auto* particles = uiParticlesParent->GetComponent<UIParticles>()) particles->PlayParticles(cell);
    }
    if (auto* source = cell->GetComponent<ItemDataSource>()) source->Appear();
}
