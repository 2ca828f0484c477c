/*
 * Runs the main menu from start-up to the daily reload. Awake() takes the layout's values first,
 * since Start() relies on them; Start() then goes to the tutorial, starts up for the first time,
 * returns to the earlier place, or reloads because the date has changed. GlobalGameState carries
 * the tab, category and opening date from one menu instance to the next. A category change, by tap
 * or by a new bonus, goes through SwitchToCategory(), which empties the list before loading.
 */
#include "screens/menu/main_menu.h"

#include <cmath>

#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "game/store_notices.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/settings_store.h"
#include "platform/runtime/engine.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "screen_kit/back_navigation.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/transitions.h"
#include "screens/game_screen/tut_controller.h"
#include "screens/menu/top_page_pager.h"

namespace {

// 9 March 2024 gives "20240309"; Start() compares this text with the stored one to notice a new
// day.
std::string TodayText() { return Clock::Today().Format("yyyyMMdd"); }

}  // namespace

// A key that is absent leaves its field as it was. A value of the wrong type throws, which Awake()
// catches: fields read before it keep their new values, and those after it are not read.
void MainMenuController::ReadEditorValues(const nlohmann::json& v) {
    adConfigUrl = v.value("adConfigUrl", adConfigUrl);
    adDisplayConfig = v.value("adDisplayConfig", adDisplayConfig);
    categoryUrl = v.value("categoryUrl", categoryUrl);
    dailyArtUrl = v.value("dailyArtUrl", dailyArtUrl);
    topPageUrl = v.value("topPageUrl", topPageUrl);
    periodReloadData = v.value("periodReloadData", periodReloadData);
    TestDailyArt = v.value("TestDailyArt", TestDailyArt);
    DayForward = v.value("DayForward", DayForward);
    dailyArtData = v.value("dailyArtData", dailyArtData);
    deletePrefs = v.value("deletePrefs", deletePrefs);
    TestMode = v.value("TestMode", TestMode);
    AlwaysShowThumb = v.value("AlwaysShowThumb", AlwaysShowThumb);
    requestTimeout = v.value("requestTimeout", requestTimeout);
    adRetrySeconds = v.value("adRetrySeconds", adRetrySeconds);
    categoryItemTemplate = v.value("categoryItemTemplate", categoryItemTemplate);
}

void MainMenuController::Awake() {
    instance = this;
    if (const auto* values = gameObject->GetComponent<EditorValues>()) {
        try {
            ReadEditorValues(values->values);
        } catch (const nlohmann::json::exception& e) {
            Log::Error(std::string("main menu: an editor value has the wrong type: ") + e.what());
        }
    }
    // Comes after the editor values, which hold the flag, and before Start() reads the tutorial
    // key, so wiped settings lead to the tutorial again.
    if (deletePrefs) SettingsStore::DeleteAll();
    GlobalGameState::testMode = TestMode;
    VerticalListViewController::AlwaysShowThumb = AlwaysShowThumb;
}

void MainMenuController::OnDestroy() {
    // Another menu may have put itself here in its Awake() already; its pointer must survive this
    // one's end.
    if (instance == this) instance = nullptr;
}

// Bonus pictures claimed through a link while their category is on screen join it at once.
void MainMenuController::Update() {
    // Does nothing while no revision is recorded or the recorded one is still current.
    if (!bonusShown || *bonusShown == GlobalData::bonusRevision) return;
    const int32_t index = GlobalGameState::selectedCategoryIndex;
    // With another tab or an ordinary category chosen, the recorded revision is left alone, so the
    // check repeats each frame until a bonus category is on screen.
    if (GlobalGameState::selectedMenuIndex != TAB_LIBRARY || index < 0 ||
        index >= static_cast<int32_t>(GlobalData::ListCategory.size()) || !GlobalData::ListCategory[index].bonus)
        return;
    // Cleared before the switch, so that the next frames do not start it again on the old
    // revision.
    bonusShown.reset();
    SwitchToCategory(GlobalData::ListCategory[index]);
}

// The list drops what it shows for the category's pictures.
void MainMenuController::SwitchToCategory(const Category& category) {
    if (verticalListView) {
        verticalListView->DisableScrollHandler();
        verticalListView->Clean();
    }
    GlobalData::ListGameData.clear();
    // Goes up whenever the list's data is dropped, here and in AsyncReloadGame(), and before the
    // new load begins.
    ++listGeneration;
    LoadGameDataForCategory(category);
}

void MainMenuController::Start() {
    // The screen's build has set the bar's references by now.
    categoryBar.frame = topCategoryList;
    categoryBar.content = topCategoryListContent;
    categoryBar.itemTemplate = categoryItemTemplate;
    categoryBar.onCategoryPicked = [this](const Category& category) { SwitchToCategory(category); };
    if (BackNavigation::instance) BackNavigation::instance->onBack = [this] { OnBackRequested(); };
    // A missing key reads as 0 and counts as not completed. The early return leaves
    // `selectedMenuIndex` alone, so a first start-up still pending happens when the menu is next
    // opened.
    if (SettingsStore::GetInt(GlobalConstant::TUT_COMPLETED_KEY, 0) == 0) {
        GlobalGameState::gameMode = GlobalGameState::GameMode::Tutorial;
        Engine::Instance().LoadScreen(TutorialScreen::INDEX);
        return;
    }
    StartCoroutine(AsyncSafeArea());
    // A negative index means the menu has not started up yet. It is set to the library below, so
    // later starts take one of the other two branches.
    if (GlobalGameState::selectedMenuIndex < 0) {
        MarkTab(selectedBottomItem, true);
        GlobalData::InitGlobalData();
        GlobalGameState::dateOpenGame = TodayText();
        StartCoroutine(AsyncStartUp());
        GlobalGameState::selectedMenuIndex = TAB_LIBRARY;
        cacheItemSelected = nullptr;
        cachedItemIndex = -1;
    } else if (TodayText() == GlobalGameState::dateOpenGame) {
        StartCoroutine(AsyncStartAtItemIndex());
        // The retries of an ad feed end with the screen that ran them.
        RetryMissingAdFeeds();
    } else {
        // Stored at once, so that coming back to the menu later the same day does not reload
        // again.
        GlobalGameState::dateOpenGame = TodayText();
        // The reload shows the library, so that is the tab marked.
        StartCoroutine(AsyncActiveBottomMenuAtIndex(TAB_LIBRARY));
        StartCoroutine(AsyncReloadGame());
    }
    if (bottomMenuIndicator) {
        Scene::Current().Destroy(bottomMenuIndicator);
        bottomMenuIndicator = nullptr;
    }
    // Whatever read the store first (this start, a link, the tutorial), damaged files are told here.
    StoreNotices::Tell();
}

Task MainMenuController::AsyncSafeArea() {
    co_await Wait::NextFrame();
    // Insets in pixels (origin bottom left), turned into the layout's units.
    if (Screen::safeHeight > 0 && Screen::width > 0) {
        // The layout is 1080 units wide. On a screen 540 by 1200 pixels with a safe area 1100 high
        // starting at 40, one pixel is 2 units, the top inset is (1200 - 1100 - 40) * 2 = 120 and
        // the bottom one 80.
        const float units = 1080.0f / static_cast<float>(Screen::width);
        const float top = (Screen::height - Screen::safeHeight - Screen::safeY) * units;
        const float bottom = Screen::safeY * units;
        // The panels only ever grow here; a negative inset counts as 0.
        if (auto* rt = topPanel ? RectTransform::Of(topPanel) : nullptr) rt->sizeDelta.y += std::max(top, 0.0f);
        if (auto* rt = pnlBottom ? RectTransform::Of(pnlBottom) : nullptr) rt->sizeDelta.y += std::max(bottom, 0.0f);
    }
    if (topPanel) topPanelStartPosition = topPanel->localPosition;
    // Set last, because OnScroll() measures from the start position stored just above.
    if (verticalListView) verticalListView->verticalListViewDelegate = this;
}

// The top panel follows the list.
void MainMenuController::OnScroll(float delta) {
    if (!topPanel || !verticalListView) return;
    const glm::vec3 p = topPanel->localPosition;
    const float listY = verticalListView->gameObject->localPosition.y;
    if (delta > 0) {
        // A negative y means the list is pulled past its top, where the panel stays put.
        if (listY < 0) return;
        // The panel moves at half the list's speed, a step of 40 moving it 20, and stops
        // TOP_PANEL_HIDE_HEIGHT above its start. A move of 0.1 or less is not applied; the pager
        // is suspended instead.
        const float y = std::min(p.y + delta * 0.5f, topPanelStartPosition.y + TOP_PANEL_HIDE_HEIGHT);
        if (std::fabs(y - p.y) > 0.1f)
            topPanel->localPosition = {p.x, y, p.z};
        else if (snapPagerController)
            snapPagerController->SuspendLayout();
    } else {
        // On the way back the panel waits until the list is within TOP_PANEL_HIDE_HEIGHT of its
        // top, then takes the list's own y: 120 gives 120, and -15 gives 0. Once it has settled,
        // the pager resumes.
        if (listY > TOP_PANEL_HIDE_HEIGHT) return;
        const float y = std::max(listY, 0.0f);
        auto* rt = RectTransform::Of(topPanel);
        if (!rt) return;
        if (std::fabs(y - rt->anchoredPosition().y) > 0.1f)
            rt->SetAnchoredPosition({rt->anchoredPosition().x, y});
        else if (snapPagerController)
            snapPagerController->ResumeLayout();
    }
}

// --- a new day ---

Task MainMenuController::AsyncActiveBottomMenuAtIndex(int32_t itemIndex) {
    co_await Wait::NextFrame();
    Button* tab = TabAt(itemIndex);
    // The tab marked last is remembered so that the next change can unmark it.
    if (tab != selectedBottomItem) MarkTab(selectedBottomItem, false);
    MarkTab(tab, true);
    if (tab) selectedBottomItem = tab;
}

Task MainMenuController::AsyncReloadGame() {
    co_await Wait::NextFrame();
    DialogManager::ShowProgressDialog();
    PanelBlockTouchController::AnimateFadeIn();
    // Waits for the fade to finish, so that the views are emptied behind it. Neither the fade nor
    // the progress dialog is ended in this coroutine, which hands on to LoadAdConfig().
    co_await Wait::Seconds(PanelBlockTouchController::FadeTime());
    // The views let go of their contents before the shared lists behind them are cleared.
    if (snapPagerController) snapPagerController->Clean();
    if (verticalListView) verticalListView->Clean();
    categoryBar.RemoveCategoryUI();
    GlobalData::ListCategory.clear();
    GlobalData::ListGameData.clear();
    GlobalData::dailyDataList.reset();
    GlobalData::newsDataList.reset();
    GlobalData::pageItemDataList.reset();
    // The old indexes pointed into the lists just cleared, so they go back to their starting
    // values.
    GlobalGameState::selectedCategoryIndex = 0;
    GlobalGameState::selectedGameItemIndex = -1;
    GlobalGameState::selectedMenuIndex = TAB_LIBRARY;
    GlobalGameState::selectedMyArtIndex = 0;
    ++listGeneration;
    LoadAdConfig();
}

void MainMenuController::TestReloadGame() {
    Log::Info("TEST RELOAD GAME");
    // Stores yesterday's number and reloads nothing itself; on 1 March 2024 that is 20240229.
    SettingsStore::SetInt(CURRENT_DAY, Clock::Today().AddDays(-1).DayNumber());
}
