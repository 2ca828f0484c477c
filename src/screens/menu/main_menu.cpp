#include "screens/menu/main_menu.h"

#include <cmath>

#include "catalogue/catalogue_base.h"
#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "platform/anim/animator.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/settings_store.h"
#include "platform/runtime/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/screen_kit.h"
#include "screen_kit/sound_manager.h"
#include "screen_kit/transitions.h"
#include "screens/game_screen/game_controller.h"
#include "screens/game_screen/tut_controller.h"
#include "screens/menu/catalogue_views.h"
#include "screens/menu/pack_controller.h"
#include "screens/menu/top_page_pager.h"
#include "screens/settings/settings_controller.h"

namespace {

std::string TodayText() { return Clock::Today().Format("yyyyMMdd"); }

void SetShown(UiGroup* group, bool shown) {
    if (!group) return;
    if (shown)
        group->Show();
    else
        group->Hide();
}

}  // namespace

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
    if (deletePrefs) SettingsStore::DeleteAll();
    GlobalGameState::testMode = TestMode;
    VerticalListViewController::AlwaysShowThumb = AlwaysShowThumb;
}

void MainMenuController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Bonus pictures claimed through a link while their category is on screen join it at once.
void MainMenuController::Update() {
    if (!bonusShown || *bonusShown == GlobalData::bonusRevision) return;
    const int32_t index = GlobalGameState::selectedCategoryIndex;
    if (GlobalGameState::selectedMenuIndex != TAB_LIBRARY || index < 0 ||
        index >= static_cast<int32_t>(GlobalData::ListCategory.size()) || !GlobalData::ListCategory[index].bonus)
        return;
    bonusShown.reset();
    if (verticalListView) {
        verticalListView->DisableScrollHandler();
        verticalListView->Clean();
    }
    GlobalData::ListGameData.clear();
    ++listGeneration;
    LoadGameDataForCategory(GlobalData::ListCategory[index]);
}

void MainMenuController::Start() {
    if (SettingsStore::GetInt(GlobalConstant::TUT_COMPLETED_KEY, 0) == 0) {
        GlobalGameState::gameMode = GlobalGameState::GameMode::Tutorial;
        Engine::Instance().LoadScreen(TutorialScreen::INDEX);
        return;
    }
    StartCoroutine(AsyncSafeArea());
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
    } else {
        GlobalGameState::dateOpenGame = TodayText();
        // The reload shows the library, so that is the tab marked.
        StartCoroutine(AsyncActiveBottomMenuAtIndex(TAB_LIBRARY));
        StartCoroutine(AsyncReloadGame());
    }
    if (bottomMenuIndicator) {
        Scene::Current().Destroy(bottomMenuIndicator);
        bottomMenuIndicator = nullptr;
    }
}

Task MainMenuController::AsyncSafeArea() {
    co_await Wait::NextFrame();
    // Insets in pixels (origin bottom left), turned into the layout's units.
    if (Screen::safeHeight > 0 && Screen::width > 0) {
        const float units = 1080.0f / static_cast<float>(Screen::width);
        const float top = (Screen::height - Screen::safeHeight - Screen::safeY) * units;
        const float bottom = Screen::safeY * units;
        if (auto* rt = topPanel ? RectTransform::Of(topPanel) : nullptr) rt->sizeDelta.y += std::max(top, 0.0f);
        if (auto* rt = pnlBottom ? RectTransform::Of(pnlBottom) : nullptr) rt->sizeDelta.y += std::max(bottom, 0.0f);
    }
    if (topPanel) topPanelStartPosition = topPanel->localPosition;
    if (verticalListView) verticalListView->verticalListViewDelegate = this;
}

// --- tabs ---

Button* MainMenuController::TabAt(int32_t index) const {
    if (!bottomMenu || index < 0 || index >= static_cast<int32_t>(bottomMenu->children().size())) return nullptr;
    return bottomMenu->children()[index]->GetComponent<Button>();
}

void MainMenuController::MarkTab(Button* tab, bool selected) {
    if (!tab) return;
    if (auto* a = tab->gameObject->GetComponent<Animator>()) a->SetBool("IsSelected", selected);
    if (SceneObject* mark = UiLayout::Find(tab->gameObject, "Highlight")) mark->activeSelf = selected;
}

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
    MarkTab(selectedBottomItem, false);
    MarkTab(button, true);
    selectedBottomItem = button;
}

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
    if (GlobalGameState::selectedCategoryIndex < 0) GlobalGameState::selectedCategoryIndex = 0;
    const int32_t index = GlobalGameState::selectedCategoryIndex;
    if (GlobalData::ListGameData.empty()) {
        if (index < static_cast<int32_t>(GlobalData::ListCategory.size()))
            LoadGameDataForCategory(GlobalData::ListCategory[index]);
    } else if (verticalListView) {
        verticalListView->PrepareListGameData(GlobalData::ListGameData, TopOffset());
    }
    SetListShown(true, false);
    GlobalGameState::selectedMenuIndex = TAB_LIBRARY;
}

void MainMenuController::OnDailyMenuClicked(Button* button) {
    EnableDisableTopCategory(button, false);
    OnMenuItemClicked(button);
    ++listGeneration;
    if (verticalListView) verticalListView->enableHideColored = false;
    if (GlobalData::dailyDataList && !GlobalData::dailyDataList->dataList.empty()) {
        if (verticalListView)
            verticalListView->PrepareListGameData(GlobalData::dailyDataList->dataList, DEFAULT_PADDING_TOP);
    } else {
        StartCoroutine(AsyncLoadDailyItem());
    }
    SetListShown(true, false);
    GlobalGameState::selectedMenuIndex = TAB_DAILY;
}

void MainMenuController::OnNewsMenuClicked(Button* button) {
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

// --- the top panel follows the list ---

void MainMenuController::OnScroll(float delta) {
    if (!topPanel || !verticalListView) return;
    const glm::vec3 p = topPanel->localPosition;
    const float listY = verticalListView->gameObject->localPosition.y;
    if (delta > 0) {
        if (listY < 0) return;
        const float y = std::min(p.y + delta * 0.5f, topPanelStartPosition.y + TOP_PANEL_HIDE_HEIGHT);
        if (std::fabs(y - p.y) > 0.1f)
            topPanel->localPosition = {p.x, y, p.z};
        else if (snapPagerController)
            snapPagerController->SuspendLayout();
    } else {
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

// --- to the game and back ---

void MainMenuController::OnItemSelected(int32_t itemIndex, SceneObject* cell) {
    auto* source = cell ? cell->GetComponent<ItemDataSource>() : nullptr;
    if (!source) return;
    const GameData g = source->gameData;
    switch (g.itemKind) {
        case GameData::ITEM_KIND_PACK:
            // Back from one of its pictures, the list returns to the pack.
            GlobalGameState::selectedGameItemIndex = itemIndex;
            if (packController && !packController->loading() && !packController->enableScroll) {
                SetShown(packController->gameObject->GetComponent<UiGroup>(), true);
                packController->OpenNewPack(g);
            }
            SoundManager::PlayMusicOpenImage();
            return;
        case GameData::ITEM_KIND_PURCHASE: SoundManager::PlayMusicOpenImage(); return;
        // A header row is no picture.
        case GameData::ITEM_KIND_MONTH: return;
        default: break;
    }
    if (panelBlock2) panelBlock2->activeSelf = true;
    source->PrePlayAnimation();
    cacheItemSelected = cell;
    cachedItemIndex = itemIndex;
    GlobalGameState::selectedGameItemIndex = itemIndex;
    GlobalGameState::pickedItem = g;
    GlobalGameState::requestReplay = false;
    GlobalGameState::playGameDataFromTopPage = false;
    StartCoroutine(AsyncPlayGame(1));
    SoundManager::PlayMusicOpenImage();
}

Task MainMenuController::AsyncPlayGame(float delay) {
    co_await Wait::Seconds(delay);
    DialogManager::ShowProgressDialog();
    PanelBlockTouchController::AnimateFadeIn();
    GlobalGameState::newGameFinished = false;
    co_await Wait::Seconds(PanelBlockTouchController::FadeTime());
    if (verticalListView) {
        verticalListView->DisableScrollHandler();
        verticalListView->Clean();
    }
    co_await Wait::NextFrame();
    if (snapPagerController) snapPagerController->Clean();
    co_await Wait::NextFrame();
    // A catalogue on this device's files has its pictures there too.
    GameController::allowFileUrls = CatalogueBase::IsLocal();
    GameController::backScreen = MainMenuScreen::INDEX;
    ScreenKit::LoadScreenNow(GameScreen::INDEX);
}

// Records are handed to the game screen by value: what it learnt about the picked one goes back
// into the lists the menu shows again.
void MainMenuController::ApplyPickedRecord() {
    const auto& picked = GlobalGameState::pickedItem;
    if (!picked) return;
    const bool finished = picked->isFinished || GlobalData::IsGameFinished(picked->itemID);
    if (!finished) return;
    auto mark = [&](std::vector<GameData>& list) {
        for (GameData& g : list)
            if (g.itemID == picked->itemID) g.isFinished = true;
    };
    mark(GlobalData::ListGameData);
    if (GlobalData::dailyDataList) mark(GlobalData::dailyDataList->dataList);
}

Task MainMenuController::AsyncStartAtItemIndex() {
    SettingsStore::DeleteKey(GlobalConstant::REQUEST_DRAW_THUMB);
    SettingsStore::DeleteKey(GlobalConstant::REQUEST_DRAW_GAME_VERSION);
    co_await Wait::NextFrame();
    ApplyPickedRecord();
    LoadCategoryUI();
    co_await Wait::NextFrame();
    if (GlobalData::pageItemDataList && snapPagerController)
        snapPagerController->PreparePages(GlobalData::pageItemDataList->pages);
    co_await Wait::NextFrame();
    const int32_t category = GlobalGameState::selectedCategoryIndex;
    if (category >= 0) SelectCategoryAtIndex(category);
    co_await Wait::NextFrame();
    Button* t = TabAt(GlobalGameState::selectedMenuIndex);
    MarkTab(t, true);
    bool reveal = false;
    const int32_t slot = GlobalGameState::selectedGameItemIndex;
    switch (GlobalGameState::selectedMenuIndex) {
        case TAB_LIBRARY:
            if (verticalListView) {
                verticalListView->enableHideColored = true;
                verticalListView->DisableScrollHandler();
                verticalListView->PrepareListGameData(GlobalData::ListGameData, TopOffset(), slot);
                verticalListView->EnableScrollHanlder();
            }
            // Left before the first category had come: it comes now.
            if (GlobalData::ListGameData.empty() && category >= 0 &&
                category < static_cast<int32_t>(GlobalData::ListCategory.size()))
                LoadGameDataForCategory(GlobalData::ListCategory[category]);
            reveal = true;
            break;
        case TAB_DAILY:
            EnableDisableTopCategory(t, false);
            if (verticalListView) {
                verticalListView->enableHideColored = false;
                verticalListView->DisableScrollHandler();
                static const std::vector<GameData> none;
                verticalListView->PrepareListGameData(
                    GlobalData::dailyDataList ? GlobalData::dailyDataList->dataList : none, DEFAULT_PADDING_TOP, slot);
                verticalListView->EnableScrollHanlder();
            }
            SetListShown(true, false);
            reveal = true;
            break;
        case TAB_NEWS: OnNewsMenuClicked(t); break;
        case TAB_SETTINGS: OnSettingsMenuClicked(t); break;
        default: break;
    }
    if (reveal && GlobalGameState::newGameFinished && !GlobalGameState::playGameDataFromTopPage && verticalListView) {
        if (SceneObject* cell = verticalListView->GetPositionOfLastItem()) {
            if (auto* source = cell->GetComponent<ItemDataSource>()) source->Hide();
            StartCoroutine(AsyncRevealCell(cell));
        }
    }
    co_await Wait::NextFrame();
    PanelBlockTouchController::AnimateFadeOut();
    DialogManager::CloseProgressDialog();
    if (t) selectedBottomItem = t;
    co_await Wait::Seconds(PanelBlockTouchController::FadeTime());
    if (GlobalGameState::requestShowFullScreenAd) GlobalGameState::requestShowFullScreenAd = false;
}

Task MainMenuController::AsyncRevealCell(SceneObject* cell) {
    co_await Wait::Seconds(1);
    // The cell may have left the view meanwhile: only the one that holds the slot now is touched.
    if (!verticalListView || verticalListView->GetPositionOfLastItem() != cell) co_return;
    if (uiParticlesParent) {
        if (auto* particles = uiParticlesParent->GetComponent<UIParticles>()) particles->PlayParticles(cell);
    }
    if (auto* source = cell->GetComponent<ItemDataSource>()) source->Appear();
}

// --- a new day ---

Task MainMenuController::AsyncActiveBottomMenuAtIndex(int32_t itemIndex) {
    co_await Wait::NextFrame();
    Button* tab = TabAt(itemIndex);
    if (tab != selectedBottomItem) MarkTab(selectedBottomItem, false);
    MarkTab(tab, true);
    if (tab) selectedBottomItem = tab;
}

Task MainMenuController::AsyncReloadGame() {
    co_await Wait::NextFrame();
    DialogManager::ShowProgressDialog();
    PanelBlockTouchController::AnimateFadeIn();
    co_await Wait::Seconds(PanelBlockTouchController::FadeTime());
    if (snapPagerController) snapPagerController->Clean();
    if (verticalListView) verticalListView->Clean();
    RemoveCategoryUI();
    GlobalData::ListCategory.clear();
    GlobalData::ListGameData.clear();
    GlobalData::dailyDataList.reset();
    GlobalData::newsDataList.reset();
    GlobalData::pageItemDataList.reset();
    GlobalGameState::selectedCategoryIndex = 0;
    GlobalGameState::selectedGameItemIndex = -1;
    GlobalGameState::selectedMenuIndex = TAB_LIBRARY;
    GlobalGameState::selectedMyArtIndex = 0;
    ++listGeneration;
    LoadAdConfig();
}

void MainMenuController::TestReloadGame() {
    Log::Info("TEST RELOAD GAME");
    SettingsStore::SetInt(CURRENT_DAY, Clock::Today().AddDays(-1).DayNumber());
}

// --- the screen ---

bool MainMenuScreen::Build(std::string& error) {
    SceneObject* root = UiLayout::Instantiate(LAYOUT, nullptr, error);
    if (!root) return false;
    root->AddComponent<CanvasScaleController>();
    CatalogueViews views;
    if (!CatalogueViews::Attach(root, LAYOUT, views, error)) return false;
    bool missing = false;
    const auto need = [&](const char* path) -> SceneObject* {
        SceneObject* o = UiLayout::Find(root, path);
        if (!o && !missing) {
            error = UiLayout::PathOf(LAYOUT) + ": no element \"" + path + "\"";
            missing = true;
        }
        return o;
    };
    SceneObject* list = need("List");
    SceneObject* settingsPanel = need("PnlSettings/Panel");
    SceneObject* settings = need("PnlSettings");
    SceneObject* news = need("PnlNews");
    SceneObject* topPanel = need("TopPanel");
    SceneObject* bar = need("TopPanel/CategoryBar");
    SceneObject* barContent = need("TopPanel/CategoryBar/Content");
    SceneObject* bottom = need("PnlBottom");
    SceneObject* tabs = need("PnlBottom/BottomMenu");
    SceneObject* particles = need("UIParticles");
    if (missing) return false;
    const char* tabNames[] = {"Library", "Daily", "", "News", "Settings"};
    if (tabs->children().size() != std::size(tabNames)) {
        error = UiLayout::PathOf(LAYOUT) + ": \"PnlBottom/BottomMenu\" must hold 5 tabs (the third one unused)";
        return false;
    }
    if (!list->GetComponent<UiGroup>() || !settings->GetComponent<UiGroup>() || !news->GetComponent<UiGroup>() ||
        !topPanel->GetComponent<UiGroup>()) {
        error = UiLayout::PathOf(LAYOUT) + ": \"List\", \"PnlSettings\", \"PnlNews\" and \"TopPanel\" need a group";
        return false;
    }
    settingsPanel->AddComponent<SettingsController>();
    particles->AddComponent<UIParticles>();

    auto* menu = root->AddComponent<MainMenuController>();
    menu->topPanel = topPanel;
    menu->verticalListView = views.list;
    menu->snapPagerController = views.pager;
    menu->packController = views.pack;
    menu->listGameDataScrollRect = list->GetComponent<UiGroup>();
    menu->pnlSettings = settings->GetComponent<UiGroup>();
    menu->pnlNews = news->GetComponent<UiGroup>();
    menu->pnlBottom = bottom;
    menu->bottomMenu = tabs;
    menu->bottomMenuIndicator = UiLayout::Find(root, "PnlBottom/BottomMenuIndicator");
    menu->panelBlock2 = UiLayout::Find(root, "PanelBlock2");
    menu->uiParticlesParent = particles;
    menu->topCategoryList = bar;
    menu->topCategoryListContent = barContent;
    views.list->verticalListViewDelegate = menu;
    using Handler = void (MainMenuController::*)(Button*);
    const Handler handlers[] = {&MainMenuController::OnLibraryMenuClicked, &MainMenuController::OnDailyMenuClicked,
                                nullptr, &MainMenuController::OnNewsMenuClicked,
                                &MainMenuController::OnSettingsMenuClicked};
    for (size_t i = 0; i < std::size(handlers); ++i) {
        auto* button = tabs->children()[i]->GetComponent<Button>();
        if (!handlers[i] || !button) continue;
        button->AddListener([menu, button, h = handlers[i]] { (menu->*h)(button); });
    }
    menu->selectedBottomItem = menu->TabAt(MainMenuController::TAB_LIBRARY);

    // Every way into a picture goes through the menu's play task.
    SnapPagerController::playGame = [] {
        if (MainMenuController::instance)
            MainMenuController::instance->StartCoroutine(MainMenuController::instance->AsyncPlayGame(0));
    };
    PackController::playPicture = [](const GameData&) {
        if (!MainMenuController::instance) return;
        GlobalGameState::requestReplay = false;
        GlobalGameState::playGameDataFromTopPage = false;
        MainMenuController::instance->StartCoroutine(MainMenuController::instance->AsyncPlayGame(0));
    };
    PanelContinueController::playGame = [](float delay) {
        if (MainMenuController::instance)
            MainMenuController::instance->StartCoroutine(MainMenuController::instance->AsyncPlayGame(delay));
    };
    return ScreenKit::Install(root, error);
}
