// Feed text in, read as the main menu reads its feeds: into each feed's record within the reader's
// limits, the addresses resolved against a feed served over the network, the daily list kept up to
// a day, that day's top pages with the daily picture in front, a category's entries unlocked.
// Whatever the text, a read either fails (no record) or keeps every list and text within its limit
// and reads back as itself, and no address it leaves points anywhere but http or https.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/feed_addresses.h"
#include "catalogue/records.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/net/http.h"
#include "screens/menu/main_menu_feeds.h"

namespace {

constexpr const char* FEED = "https://cdn.example.org/catalogue/feeds/daily.json";
const DateTime DAY{2026, 3, 6, 10, 0, 0};

void Require(bool holds) {
    if (!holds) __builtin_trap();
}

void Within(const std::string& text) { Require(text.size() <= FeedLimits::MAX_TEXT_BYTES); }

template <typename T>
void Within(const std::vector<T>& list, size_t limit) {
    Require(list.size() <= limit);
}

void Fetchable(const std::string& address) {
    Require(address.empty() || address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0);
}

template <typename Record>
void ReadsBack(const Record& record) {
    Require(FromJson<Record>(ToJson(record)) == record);
}

void Check(const GameData& g) {
    for (const std::string* s :
         {&g.imageUrl, &g.thumbUrl, &g.mapUrl, &g.title, &g.childUrl, &g.subTitle, &g.description})
        Within(*s);
    Within(g.categoryids, FeedLimits::MAX_CATEGORY_IDS);
}

void Check(const PageItem& p) {
    for (const std::string* s :
         {&p.Title, &p.SubTitle, &p.ThumbUrl, &p.RequestUrl, &p.ImageUrl, &p.MapUrl, &p.PieceUrl, &p.Action})
        Within(*s);
    Within(p.categoryids, FeedLimits::MAX_CATEGORY_IDS);
}

void Pictures(const HttpRequest& request) {
    auto list = MenuFeeds::Read<GameDataList>(request);
    if (!list) return;
    Within(list->dataList, FeedLimits::MAX_PICTURES);
    for (const GameData& g : list->dataList) Check(g);
    ReadsBack(*list);
    FeedAddresses::Resolve(list->dataList, FEED);
    std::vector<GameData> daily = list->dataList;
    MenuFeeds::KeepUpTo(daily, DAY);
    Require(daily.size() <= list->dataList.size());
    for (GameData& g : list->dataList) {
        MenuFeeds::PrepareEntry(g);
        for (const std::string* a : {&g.imageUrl, &g.thumbUrl, &g.mapUrl, &g.childUrl}) Fetchable(*a);
    }

    auto pages = MenuFeeds::Read<PageItemDataList>(request);
    if (!pages) return;
    Within(pages->pages, FeedLimits::MAX_PAGES);
    for (const PageItem& p : pages->pages) Check(p);
    ReadsBack(*pages);
    FeedAddresses::Resolve(pages->pages, FEED);
    const size_t before = pages->pages.size();
    MenuFeeds::ProcessTopPages(pages->pages, daily, DAY);
    Require(pages->pages.size() <= before + 1);
    for (const PageItem& p : pages->pages)
        for (const std::string* a : {&p.ThumbUrl, &p.ImageUrl, &p.MapUrl, &p.PieceUrl, &p.RequestUrl}) Fetchable(*a);
}

void Categories(const HttpRequest& request) {
    auto categories = MenuFeeds::Read<CategoryList>(request);
    if (!categories) return;
    Within(categories->dataList, FeedLimits::MAX_CATEGORIES);
    for (const Category& c : categories->dataList) {
        Within(c.title);
        Within(c.requestUrl);
    }
    ReadsBack(*categories);
    FeedAddresses::Resolve(categories->dataList, FEED);
    for (const Category& c : categories->dataList) Fetchable(c.requestUrl);
}

void Ads(const HttpRequest& request) {
    if (auto ads = MenuFeeds::Read<AdConfigs>(request)) {
        Within(ads->listAdConfig, FeedLimits::MAX_PLACEMENTS);
        Within(ads->sampleNetworks, FeedLimits::MAX_PLACEMENTS);
        for (const AdConfig& a : ads->listAdConfig) {
            Within(a.adProvider);
            Within(a.adID);
            Within(a.extraTag);
        }
        ReadsBack(*ads);
    }
    if (auto display = MenuFeeds::Read<AdDisplayConfig>(request)) ReadsBack(*display);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reader logs what it cuts and why a text does not read: not worth a line a run here.
    Log::SetSink([](Log::Severity, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HttpRequest request;
    request.url = FEED;
    request.done = true;
    request.statusCode = 200;
    request.body.assign(data, data + size);
    Pictures(request);
    Categories(request);
    Ads(request);
    return 0;
}
