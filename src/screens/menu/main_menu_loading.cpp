// The catalogue's loading chain of the main menu: ad configuration, ad display switches, categories,
// daily pictures, top pages, then the first category; a category's pictures from its cache file or
// the network; the daily tab's list.
#include <algorithm>

#include "catalogue/catalogue_base.h"
#include "catalogue/feed_addresses.h"
#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "game/services/ad_manager.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/net/http.h"
#include "platform/net/kept_copy.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/util.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/transitions.h"
#include "screens/menu/main_menu.h"
#include "screens/menu/main_menu_feeds.h"
#include "screens/menu/top_page_pager.h"
#include "screens/settings/settings_controller.h"

namespace {

// The pause between the progress dialog going and an error dialog coming.
constexpr double ERROR_DIALOG_DELAY = 0.3;
// An ad feed that failed is asked again, each time twice as late, up to this.
constexpr double AD_RETRY_MAX_SECONDS = 600;

}  // namespace

std::string MainMenuController::FeedAddress(const std::string& value) { return CatalogueBase::Address(value); }

std::shared_ptr<HttpRequest> MainMenuController::Get(const std::string& address, const HttpValidators* cached) const {
    HttpRequest::Options options;
    options.totalTimeoutSeconds = std::max(requestTimeout, 1L);
    options.connectTimeoutSeconds = std::min(options.connectTimeoutSeconds, options.totalTimeoutSeconds);
    // A returning player whose catalogue has not changed gets 304s: headers, no bodies.
    if (cached)
        options.validators = *cached;
    else
        options.keepIn = FileSystem::CacheFolder() + "/" + KeptCopy::NameFor(address);
    return Http::Get(address, options);
}

int32_t MainMenuController::TopOffset() const {
    const auto* rt = topPanel ? RectTransform::Of(topPanel) : nullptr;
    return (rt ? static_cast<int32_t>(rt->sizeDelta.y) : 0) + DEFAULT_PADDING_TOP;
}

Task MainMenuController::AsyncShowError(const char* message, void (MainMenuController::*retry)()) {
    DialogManager::CloseProgressDialog();
    co_await Wait::Seconds(ERROR_DIALOG_DELAY);
    DialogManager::ShowErrorDialog(message, "Retry", [this, retry] { (this->*retry)(); });
}

Task MainMenuController::AsyncStartUp() {
    DialogManager::ShowProgressDialog();
    co_await Wait::NextFrame();
    LoadAdConfig();
}

void MainMenuController::LoadAdConfig() { StartCoroutine(AsyncLoadAdConfig()); }

void MainMenuController::OnRetryLoadGameData() {
    DialogManager::ShowProgressDialog();
    StartCoroutine(AsyncLoadGameData());
}

// The game plays without ads: an ad feed that fails holds nothing up and asks the player nothing.
// It is asked again in the background until it comes.
Task MainMenuController::AsyncLoadAdConfig() {
    co_await Wait::NextFrame();
    co_await AsyncFetchAdConfig();
    co_await AsyncFetchAdDisplay();
    RetryMissingAdFeeds();
    co_await AsyncLoadGameData();
}

Task MainMenuController::AsyncFetchAdConfig() {
    auto config = Get(FeedAddress(adConfigUrl));
    co_await *config;
    if (!MenuFeeds::Read<AdConfigs>(*config)) co_return;
    if (AdManager::instance && AdManager::instance->LoadConfiguration(config->text()))
        AdManager::instance->InitializeAd();
}

Task MainMenuController::AsyncFetchAdDisplay() {
    auto display = Get(FeedAddress(adDisplayConfig));
    co_await *display;
    if (const auto switches = MenuFeeds::Read<AdDisplayConfig>(*display)) GlobalData::adDisplayConfig = *switches;
}

// Once the networks have started, a later failure (a new day's reload) changes nothing for them.
bool MainMenuController::AdConfigMissing() { return AdManager::instance && !AdManager::instance->alreadyLoad; }

bool MainMenuController::AdDisplayMissing() { return !GlobalData::adDisplayConfig; }

void MainMenuController::RetryMissingAdFeeds() {
    if (adRetrying || !(AdConfigMissing() || AdDisplayMissing())) return;
    adRetrying = true;
    StartCoroutine(AsyncRetryAdFeeds());
}

Task MainMenuController::AsyncRetryAdFeeds() {
    // A server that is down is not asked every few seconds for as long as the game runs.
    double wait = std::max(adRetrySeconds, 0.1);
    while (AdConfigMissing() || AdDisplayMissing()) {
        co_await Wait::Seconds(wait);
        wait = std::min(wait * 2, AD_RETRY_MAX_SECONDS);
        if (AdConfigMissing()) co_await AsyncFetchAdConfig();
        if (AdDisplayMissing()) co_await AsyncFetchAdDisplay();
    }
    adRetrying = false;
}

Task MainMenuController::AsyncLoadGameData() {
    const auto fail = [this] {
        return AsyncShowError(GlobalConstant::ERROR_LOAD_GAME_DATA, &MainMenuController::OnRetryLoadGameData);
    };
    co_await Wait::NextFrame();

    const std::string categoryAddress = FeedAddress(categoryUrl);
    auto categories = Get(categoryAddress);
    co_await *categories;
    std::optional<CategoryList> categoryList = ReadCategories(*categories, categoryAddress);
    if (!categoryList) {
        co_await fail();
        co_return;
    }
    GlobalData::ListCategory = std::move(categoryList->dataList);

    const std::string dailyAddress = FeedAddress(dailyArtUrl);
    auto daily = Get(dailyAddress);
    co_await *daily;
    std::optional<GameDataList> dailyList = ReadDaily(*daily, dailyAddress);
    if (!dailyList) {
        co_await fail();
        co_return;
    }
    GlobalData::dailyDataList = std::move(dailyList);

    const std::string topAddress = FeedAddress(topPageUrl);
    auto top = Get(topAddress);
    co_await *top;
    std::optional<PageItemDataList> pages = ReadTopPages(*top, topAddress);
    if (!pages) {
        co_await fail();
        co_return;
    }
    GlobalData::pageItemDataList = std::move(pages);
    ShowLoadedCatalogue();
}

std::optional<CategoryList> MainMenuController::ReadCategories(const HttpRequest& request,
                                                               const std::string& address) const {
    auto categoryList = MenuFeeds::Read<CategoryList>(request);
    if (categoryList) {
        // A button without a title is a blank pill nobody can tell from the next.
        const size_t read = categoryList->dataList.size();
        std::erase_if(categoryList->dataList, [](const Category& c) { return !CategoryBar::CanShow(c); });
        if (categoryList->dataList.size() < read)
            Log::Warning(address + ": " + std::to_string(read - categoryList->dataList.size()) +
                         " categories without a title left out");
    }
    if (!categoryList || categoryList->dataList.empty()) return std::nullopt;
    FeedAddresses::Resolve(categoryList->dataList, address);
    return categoryList;
}

std::optional<GameDataList> MainMenuController::ReadDaily(const HttpRequest& request,
                                                          const std::string& address) const {
    std::optional<GameDataList> dailyList;
    if (TestDailyArt && !request.isNetworkError && !request.isHttpError) {
        try {
            dailyList = MenuFeeds::ReadText<GameDataList>(
                FileSystem::ReadAllText(FileSystem::AssetsFolder() + "/" + dailyArtData), dailyArtData);
        } catch (const FileError& e) {
            Log::Warning(std::string("test daily pictures: ") + e.what());
        }
    } else {
        dailyList = MenuFeeds::Read<GameDataList>(request);
    }
    if (!dailyList) return std::nullopt;
    FeedAddresses::Resolve(dailyList->dataList, address);
    if (!dailyList->dataList.empty())
        MenuFeeds::KeepUpTo(dailyList->dataList, Clock::Today().AddDays(TestDailyArt ? DayForward : 0));
    return dailyList;
}

std::optional<PageItemDataList> MainMenuController::ReadTopPages(const HttpRequest& request,
                                                                 const std::string& address) const {
    auto pages = MenuFeeds::Read<PageItemDataList>(request);
    if (pages) {
        FeedAddresses::Resolve(pages->pages, address);
        if (!pages->pages.empty())
            MenuFeeds::ProcessTopPages(pages->pages, GlobalData::dailyDataList->dataList, Clock::Today());
    }
    if (!pages || pages->pages.empty()) return std::nullopt;
    return pages;
}

void MainMenuController::ShowLoadedCatalogue() {
    // A retry after a late failure loads again over what is shown: start from an empty bar and list.
    categoryBar.RemoveCategoryUI();
    categoryBar.LoadCategoryUI(GlobalData::ListCategory);
    if (snapPagerController)
        snapPagerController->PreparePages(SettingsController::PagesShown(GlobalData::pageItemDataList->pages));
    if (!GlobalData::ListCategory.empty()) {
        ++listGeneration;
        GlobalData::ListGameData.clear();
        if (verticalListView) {
            verticalListView->DisableScrollHandler();
            verticalListView->Clean();
        }
        GlobalGameState::selectedCategoryIndex = 0;
        categoryBar.SelectCategoryAtIndex(0);
        LoadGameDataForCategory(GlobalData::ListCategory[0]);
    }
    PanelBlockTouchController::AnimateFadeOut();
    DialogManager::CloseProgressDialog();
    if (SettingsController::instance) SettingsController::instance->StartBackgroundMusic();
}

void MainMenuController::LoadGameDataForCategory(const Category& category) {
    StartCoroutine(AsyncLoadGameDataForCategory(category));
}

void MainMenuController::ShowCategoryList() {
    if (!verticalListView) return;
    verticalListView->PrepareListGameData(GlobalData::ListGameData, TopOffset());
    verticalListView->EnableScrollHandler();
}

Task MainMenuController::AsyncLoadGameDataForCategory(Category category) {
    const uint64_t generation = listGeneration;
    if (category.bonus) {
        co_await Wait::NextFrame();
        if (generation != listGeneration) co_return;
        bonusShown = GlobalData::bonusRevision;
        if (GlobalData::localBonusDataList) {
            // In place: the store writes the unlocked kinds the next time it saves the bonus list.
            for (GameData& g : GlobalData::localBonusDataList->dataList) {
                MenuFeeds::PrepareBonusEntry(g);
                GlobalData::ListGameData.push_back(g);
            }
        }
        ShowCategoryList();
        co_return;
    }

    const std::string cacheFile = FileSystem::DataPath(category.GetFileName());
    if (GlobalData::IsCacheFresh(category, periodReloadData) && FileSystem::Exists(cacheFile) &&
        ShowCachedCategory(category, cacheFile))
        co_return;

    // The address was lowered as the feed wrote it, before it was resolved (MenuFeeds). A cache past
    // its period is asked for with its validators: a 304 makes it fresh again, unwritten.
    HttpValidators kept = KeptCopy::Validators(cacheFile, category.requestUrl);
    auto request = Get(category.requestUrl, &kept);
    co_await *request;
    if (request->notModified) {
        GlobalData::CacheNewCategory(category);
        if (generation != listGeneration || ShowCachedCategory(category, cacheFile)) co_return;
        // The copy does not read after all: the list in full.
        KeptCopy::Forget(cacheFile);
        kept = {};
        request = Get(category.requestUrl, &kept);
        co_await *request;
    }
    // A list that does not read (an error page, a sign-in page, bad UTF-8, an id out of range) or
    // has nothing to show is a failed download: the player is told, and the next visit asks again.
    std::optional<GameDataList> list = MenuFeeds::Read<GameDataList>(*request);
    if (list) {
        FeedAddresses::Resolve(list->dataList, category.requestUrl);
        MenuFeeds::DropBlankPictures(list->dataList, category.requestUrl);
    }
    if (!list || list->dataList.empty()) {
        if (list) Log::Warning(category.requestUrl + ": no pictures in the list");
        if (generation != listGeneration) co_return;
        ShowCategoryList();
        if (GlobalData::ListGameData.empty()) DialogManager::ShowToast(GlobalConstant::ERROR_NETWORK, 3);
        co_return;
    }
    if (generation == listGeneration) {
        for (GameData& g : list->dataList) {
            MenuFeeds::PrepareEntry(g);
            GlobalData::ListGameData.push_back(g);
        }
        ShowCategoryList();
    }
    // Kept as it came (UTF-8): titles read back from the cache are the titles that were sent.
    // The validators go first and come last: a write that dies between leaves a copy asked for in full.
    try {
        KeptCopy::Forget(cacheFile);
        Util::WriteCompressFile(cacheFile, request->text());
        GlobalData::CacheNewCategory(category);
        KeptCopy::Note(cacheFile, category.requestUrl, request->validators);
    } catch (const std::exception& e) {
        Log::Warning(category.GetFileName() + ": " + e.what());
    }
}

bool MainMenuController::ShowCachedCategory(const Category& category, const std::string& cacheFile) {
    try {
        GameDataList cached = FromJson<GameDataList>(Util::ReadCompressFile(cacheFile));
        // The cache holds the list as it came, its addresses relative to where it came from.
        FeedAddresses::Resolve(cached.dataList, category.requestUrl);
        MenuFeeds::DropBlankPictures(cached.dataList, category.GetFileName());
        if (!cached.dataList.empty()) {
            for (GameData& g : cached.dataList) {
                MenuFeeds::PrepareEntry(g);
                GlobalData::ListGameData.push_back(g);
            }
            ShowCategoryList();
            return true;
        }
        Log::Warning(category.GetFileName() + ": no pictures in the cache");
    } catch (const std::exception& e) {
        Log::Warning(category.GetFileName() + ": " + e.what());
    }
    return false;
}

Task MainMenuController::AsyncLoadDailyItem() {
    const uint64_t generation = listGeneration;
    co_await Wait::NextFrame();
    const std::string address = FeedAddress(dailyArtUrl);
    auto request = Get(address);
    co_await *request;
    auto daily = MenuFeeds::Read<GameDataList>(*request);
    if (daily) {
        FeedAddresses::Resolve(daily->dataList, address);
        if (!daily->dataList.empty()) MenuFeeds::KeepUpTo(daily->dataList, Clock::Today());
    }
    if (!daily) daily = GameDataList{};
    GlobalData::dailyDataList = std::move(daily);
    if (generation != listGeneration || !verticalListView) co_return;
    verticalListView->PrepareListGameData(GlobalData::dailyDataList->dataList, DEFAULT_PADDING_TOP);
    // A category switch just before may have stopped it.
    verticalListView->EnableScrollHandler();
}
