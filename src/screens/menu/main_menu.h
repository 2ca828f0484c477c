#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "catalogue/records.h"
#include "platform/net/http_validators.h"
#include "platform/runtime/task.h"
#include "platform/scene/scene.h"
#include "screens/menu/category_bar.h"
#include "screens/menu/picture_list.h"

class Button;
class HttpRequest;
class PackController;
class SnapPagerController;
class UIParticles;
class UiGroup;

// The main menu (screen 0): the tabs (library, daily, news, settings), the top panel with the pager
// and the category bar over the picture list, the catalogue's loading chain, the way to the game
// screen and back. Beside main_menu.cpp: the tabs in main_menu_tabs.cpp, the loading tasks in
// main_menu_loading.cpp, the way to the game in main_menu_game_start.cpp and back in
// main_menu_return.cpp, the screen's build in main_menu_screen.cpp, the platform's back in
// main_menu_back.cpp.
class MainMenuController : public Component, public VerticalListViewDelegate {
public:
    static inline MainMenuController* instance = nullptr;

    static constexpr const char* CURRENT_DAY = "current_day";
    static constexpr int32_t DEFAULT_PADDING_TOP = 50;
    static constexpr int32_t TOP_PANEL_HIDE_HEIGHT = 550;
    // Child indices of the tab row; 2 holds no tab.
    static constexpr int32_t TAB_LIBRARY = 0, TAB_DAILY = 1, TAB_NEWS = 3, TAB_SETTINGS = 4;

    // Editor values (assets/ui/main_menu.json); the feed names are read against the catalogue's base.
    std::string adConfigUrl, adDisplayConfig, categoryUrl, dailyArtUrl, topPageUrl;
    float periodReloadData = 60;
    bool TestDailyArt = false;
    int32_t DayForward = 0;
    std::string dailyArtData;  // an assets file holding a daily feed
    bool deletePrefs = false;
    bool TestMode = false;
    bool AlwaysShowThumb = false;
    // Seconds a feed may take before it counts as failed.
    long requestTimeout = 20;
    // Seconds before an ad feed that failed is asked again (then twice as long each time).
    double adRetrySeconds = 30;

    // UI references, found by name when the screen is built.
    SceneObject* topPanel = nullptr;
    Button* selectedBottomItem = nullptr;
    SceneObject* bottomMenuIndicator = nullptr;
    VerticalListViewController* verticalListView = nullptr;
    UiGroup* listGameDataScrollRect = nullptr;
    UiGroup* pnlSettings = nullptr;
    UiGroup* pnlNews = nullptr;
    SceneObject* pnlBottom = nullptr;
    SceneObject* bottomMenu = nullptr;
    SceneObject* panelBlock2 = nullptr;
    SceneObject* uiParticlesParent = nullptr;
    SnapPagerController* snapPagerController = nullptr;
    PackController* packController = nullptr;
    SceneObject* topCategoryList = nullptr;
    SceneObject* topCategoryListContent = nullptr;
    std::string categoryItemTemplate = "main_menu_category.json";
    // Driven by the loading and the return; it hands a picked category back (Start binds it).
    CategoryBar categoryBar;

    SceneObject* cacheItemSelected = nullptr;
    int32_t cachedItemIndex = -1;
    glm::vec3 topPanelStartPosition{0, 0, 0};

    // Counts what the list has been asked to show (a category, a tab, a reload): a load that ends
    // after the player moved on leaves the list alone.
    uint64_t listGeneration = 0;
    // The ad feeds that failed are being asked again in the background.
    bool adRetrying = false;
    // The bonus pictures' revision the list shows (GlobalData::bonusRevision), while it shows them.
    std::optional<uint64_t> bonusShown;

    void ReadEditorValues(const nlohmann::json& values);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Tabs (main_menu_tabs.cpp).
    void OnLibraryMenuClicked(Button* button);
    void OnDailyMenuClicked(Button* button);
    void OnNewsMenuClicked(Button* button);
    void OnSettingsMenuClicked(Button* button);
    void OnMenuItemClicked(Button* button);
    void EnableDisableTopCategory(Button* button, bool enable);
    Button* TabAt(int32_t index) const;

    void OnScroll(float delta) override;
    void OnItemSelected(int32_t itemIndex, SceneObject* cell) override;
    Task AsyncPlayGame(float delay);
    // Points the pager, the pack screen and the continue panel at AsyncPlayGame.
    static void RouteGameStarts();
    void TestReloadGame();
    // The platform's back when no dialog takes it (main_menu_back.cpp).
    void OnBackRequested();

    // Loading (main_menu_loading.cpp).
    Task AsyncStartUp();
    void LoadAdConfig();
    // Asks the ad feeds that have not come in this process again, in the background.
    void RetryMissingAdFeeds();
    void OnRetryLoadGameData();
    void LoadGameDataForCategory(const Category& category);
    Task AsyncLoadGameDataForCategory(Category category);
    Task AsyncLoadDailyItem();
    // The list's top offset in the library tab.
    int32_t TopOffset() const;
    // The address a feed setting names.
    static std::string FeedAddress(const std::string& value);

    // The category bar's centring: the content's x that centres a button at `x` in a frame
    // `frameWidth` wide.
    static float CenteredContentX(float frameWidth, float contentWidth, float x) {
        return CategoryBar::CenteredContentX(frameWidth, contentWidth, x);
    }

private:
    Task AsyncSafeArea();
    Task AsyncStartAtItemIndex();
    Task AsyncActiveBottomMenuAtIndex(int32_t itemIndex);
    Task AsyncReloadGame();
    Task AsyncRevealCell(SceneObject* cell);
    Task AsyncLoadAdConfig();
    Task AsyncFetchAdConfig();
    Task AsyncFetchAdDisplay();
    Task AsyncRetryAdFeeds();
    static bool AdConfigMissing();
    static bool AdDisplayMissing();
    Task AsyncLoadGameData();
    // Each start-up feed as the menu keeps it; none when it failed or holds nothing to show.
    std::optional<CategoryList> ReadCategories(const HttpRequest& request, const std::string& address) const;
    std::optional<GameDataList> ReadDaily(const HttpRequest& request, const std::string& address) const;
    std::optional<PageItemDataList> ReadTopPages(const HttpRequest& request, const std::string& address) const;
    // The bar, the carousel and the first category's list, once every feed is in.
    void ShowLoadedCatalogue();
    Task AsyncShowError(const char* message, void (MainMenuController::*retry)());
    // A feed's GET, with its answer kept in the cache folder and asked for again with its
    // validators; with `cached`, those of a copy the caller keeps itself, and nothing kept here.
    std::shared_ptr<HttpRequest> Get(const std::string& address, const HttpValidators* cached = nullptr) const;
    // The category's cached list into the list shown; false (logged) when it reads as nothing.
    bool ShowCachedCategory(const Category& category, const std::string& cacheFile);
    void ShowCategoryList();
    void SwitchToCategory(const Category& category);
    void SetListShown(bool list, bool settings);
    void MarkTab(Button* tab, bool selected);
    void ApplyPickedRecord();
    static void SetShown(UiGroup* group, bool shown);
};

// Builds screen 0 from assets/ui/main_menu.json.
struct MainMenuScreen {
    static constexpr int INDEX = 0;
    static constexpr const char* LAYOUT = "main_menu.json";
    static bool Build(std::string& error);
};
