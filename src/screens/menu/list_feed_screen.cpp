/*
 * Builds a screen around one feed and runs it with a controller that serves as the list's
 * delegate. Build() wires the views and the play hooks, then Start() fetches the feed, parses it
 * and fills the pager and the list from the same records. Taps come back through OnItemSelected()
 * and scrolling through OnScroll(). Picking a picture puts it in GlobalGameState and names it in a
 * toast instead of starting a game.
 */
#include "screens/menu/list_feed_screen.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "catalogue/feed_addresses.h"
#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "game/store_notices.h"
#include "platform/core/log.h"
#include "platform/net/http.h"
#include "platform/net/url.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/screen_kit.h"
#include "screen_kit/sound_manager.h"
#include "screen_kit/transitions.h"
#include "screens/menu/catalogue_views.h"
#include "screens/menu/pack_controller.h"
#include "screens/menu/picture_list.h"
#include "screens/menu/top_page_pager.h"

namespace {

// Gives "Picture 12: Boat", or just "Picture 12" when the title is empty.
std::string Describe(const GameData& g) {
    return "Picture " + std::to_string(g.itemID) + (g.title.empty() ? "" : ": " + g.title);
}

// Loads the feed, fills the pager and the list, and stands in for the menu as the list's delegate:
// a tap names the picture in a toast, a pack opens its screen, the top panel slides with the list.
class ListFeedController : public Component, public VerticalListViewDelegate {
public:
    VerticalListViewController* list = nullptr;
    SnapPagerController* pager = nullptr;
    PackController* pack = nullptr;
    SceneObject* topPanel = nullptr;
    int topPanelHeight = 700;
    float topOffset = 0;

    void Start() override { StartCoroutine(AsyncLoadFeed()); }

    // Adds up the scroll steps into the panel's offset, held between 0 and `topPanelHeight`. At
    // the default 700, an offset of 650 and a step of 100 end at 700 and suspend the pager; a step
    // of -30 then gives 670 and resumes it, unless the pack's `enableScroll` is set.
    void OnScroll(float delta) override {
        if (!topPanel) return;
        topOffset = std::clamp(topOffset + delta, 0.0f, static_cast<float>(topPanelHeight));
        topPanel->localPosition.y = topOffset;
        if (!pager) return;
        if (topOffset >= topPanelHeight)
            pager->SuspendLayout();
        else if (!pack || !pack->enableScroll)
            pager->ResumeLayout();
    }

    void OnItemSelected(int32_t itemIndex, SceneObject*) override {
        // The index counts the list's visible entries, not the records of the feed, so it has to
        // be looked up there.
        if (itemIndex < 0 || itemIndex >= static_cast<int32_t>(list->listVisibleGameData.size())) return;
        const GameData& g = list->listVisibleGameData[itemIndex];
        if (g.itemKind == GameData::ITEM_KIND_MONTH) return;
        if (g.itemKind == GameData::ITEM_KIND_PACK) {
            // A tap is dropped while a pack is loading or already has its scrolling enabled, so a
            // second pack is not opened over the first.
            if (pack && !pack->loading() && !pack->enableScroll) pack->OpenNewPack(g);
            return;
        }
        GlobalGameState::selectedGameItemIndex = itemIndex;
        GlobalGameState::pickedItem = g;
        SoundManager::PlayMusicOpenImage();
        Say(Describe(g));
    }

    // Static because the hooks set in Build() call it without a controller.
    static void Say(const std::string& text) {
        Log::Info("list feed: " + text);
        DialogManager::ShowToast(text, 2);
    }

private:
    Task AsyncLoadFeed() {
        const std::string address = ListFeedScreen::FeedAddress(ListFeedScreen::feed);
        // Offers no retry: the same `feed` would be refused again.
        if (address.empty()) {
            DialogManager::ShowErrorDialog(GlobalConstant::ERROR_LOAD_GAME_DATA, "OK", [] {});
            co_return;
        }
        DialogManager::ShowProgressDialog();
        auto request = Http::Get(address);
        co_await *request;
        // Closed before the result is looked at, so that neither the error dialog nor the filled
        // screen has the progress dialog over it.
        DialogManager::CloseProgressDialog();
        // Stays empty after a network error, an HTTP error or a record format error, so the one
        // check below covers all three.
        std::optional<GameDataList> feed;
        if (!request->isNetworkError && !request->isHttpError) {
            try {
                feed = FromJson<GameDataList>(request->text());
            } catch (const RecordFormatError& e) {
                Log::Warning("list feed: " + std::string(e.what()));
            }
        } else {
            Log::Warning("list feed: " + request->error);
        }
        if (!feed) {
            // This coroutine ends here; a retry starts a new one, which works out the address
            // afresh.
            DialogManager::ShowErrorDialog(GlobalConstant::ERROR_LOAD_GAME_DATA, "Retry",
                                           [this] { StartCoroutine(AsyncLoadFeed()); });
            co_return;
        }
        // Has to come before the loop, which takes each page's thumbnail and map addresses from
        // these records.
        FeedAddresses::ConfineAddresses(feed->dataList, address);
        std::vector<PageItem> pages;
        // Works on the records by reference, so that the finished marks reach the list filled
        // further down.
        for (GameData& g : feed->dataList) {
            g.isFinished = g.isFinished || GlobalData::IsGameFinished(g.itemID);
            const bool picture = g.itemKind != GameData::ITEM_KIND_MONTH && g.itemKind != GameData::ITEM_KIND_PACK;
            // Skips instead of leaving the loop: after the fifth page the remaining records still
            // need their finished mark.
            if (!picture || pages.size() >= 5) continue;
            // The first pictures stand in for the day's top pages.
            PageItem page;
            page.ItemKind = PageItem::PAGE_ITEM_KIND_GAME_DATA;
            page.ItemID = g.itemID;
            page.Title = g.title.empty() ? "Picture " + std::to_string(g.itemID) : g.title;
            // A record without a day is shown as "Day 1".
            page.Day = g.day > 0 ? g.day : 1;
            page.SubTitle = "Day " + std::to_string(page.Day);
            page.Action = "Play";
            page.ThumbUrl = g.thumbUrl;
            page.MapUrl = g.mapUrl;
            pages.push_back(page);
        }
        if (pager && !pages.empty()) pager->PreparePages(pages);
        list->enableHideColored = true;
        list->DisableScrollHandler();
        // The handler is off only while the list is filled. With the default panel height the
        // second argument is 750.
        list->PrepareListGameData(feed->dataList, topPanelHeight + 50);
        list->EnableScrollHandler();
    }
};

}  // namespace

// The scheme test is a case-sensitive match at the start of the text. Anything else containing
// "://" gives an empty string, as does an empty feed, while "feeds/cats.json" is treated as a
// path.
std::string ListFeedScreen::FeedAddress(const std::string& feed) {
    for (const char* scheme : {"http://", "https://", "file://"})
        if (feed.rfind(scheme, 0) == 0) return feed;
    if (feed.empty() || feed.find("://") != std::string::npos) return "";
    return Url::FromPath(feed);
}

// Returns false at the first step that fails, with `error` passed to each step that can fail.
bool ListFeedScreen::Build(std::string& error) {
    GlobalData::InitGlobalData();
    SceneObject* root = UiLayout::Instantiate("list_feed_screen.json", nullptr, error);
    if (!root) return false;
    root->AddComponent<CanvasScaleController>();
    CatalogueViews views;
    if (!CatalogueViews::Attach(root, "list_feed_screen.json", views, error)) return false;
    auto* controller = root->AddComponent<ListFeedController>();
    if (const auto* v = root->GetComponent<EditorValues>())
        controller->topPanelHeight = v->values.value("topPanelHeight", controller->topPanelHeight);
    controller->topPanel = UiLayout::Find(root, "TopPanel");
    // The controller uses `list` without a null check, so it must be set before Start() begins the
    // load.
    controller->list = views.list;
    controller->list->verticalListViewDelegate = controller;
    controller->pager = views.pager;
    controller->pack = views.pack;
    // Until the menu plays pictures, starting one names it.
    SnapPagerController::playGame = [] {
        // The play hooks are static and capture nothing, so they hold no pointer to this screen.
        // This one stays silent while no picture has been picked.
        if (GlobalGameState::pickedItem) ListFeedController::Say(Describe(*GlobalGameState::pickedItem));
    };
    PackController::playPicture = [](const GameData& g) { ListFeedController::Say(Describe(g)); };
    PanelContinueController::playGame = [](float) {
        if (GlobalGameState::pickedItem)
            ListFeedController::Say((GlobalGameState::requestReplay ? "Replay " : "Continue ") +
                                    Describe(*GlobalGameState::pickedItem));
    };
    if (!ScreenKit::Install(root, error)) return false;
    StoreNotices::Tell();
    return true;
}
