/*
 * Turns the menu's downloaded feeds into records ready to show. Read and ReadText parse a reply,
 * ResolveAddresses makes its addresses absolute, and the remaining functions filter the records
 * and adjust their state in place. KeepUpTo belongs before ProcessTopPages, which looks at just
 * the first daily picture and adds no page when that one lies in the future. Finished state comes
 * from GlobalData throughout.
 */
#include "screens/main_menu_feeds.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "catalogue/global_data.h"
#include "platform/core/log.h"
#include "platform/net/http.h"
#include "platform/net/url.h"
#include "screens/picture_list.h"

namespace MenuFeeds {

// Only a RecordFormatError is turned into an empty result; other exceptions pass through to the
// caller. `what` names the source in the log.
template <typename Record>
std::optional<Record> ReadText(const std::string& text, const std::string& what) {
    try {
        return FromJson<Record>(text);
    } catch (const RecordFormatError& e) {
        Log::Warning(what + ": " + e.what());
        return std::nullopt;
    }
}

template <typename Record>
std::optional<Record> Read(const HttpRequest& request) {
    if (request.isNetworkError || request.isHttpError) {
        Log::Warning(request.url + ": " + request.error);
        return std::nullopt;
    }
    return ReadText<Record>(request.text(), request.url);
}

// The template bodies live in this source file, so another file can link only to the types listed
// here. A new record type needs its own line.
template std::optional<AdConfigs> Read<AdConfigs>(const HttpRequest&);
template std::optional<AdDisplayConfig> Read<AdDisplayConfig>(const HttpRequest&);
template std::optional<CategoryList> Read<CategoryList>(const HttpRequest&);
template std::optional<GameDataList> Read<GameDataList>(const HttpRequest&);
template std::optional<PageItemDataList> Read<PageItemDataList>(const HttpRequest&);
template std::optional<GameDataList> ReadText<GameDataList>(const std::string&, const std::string&);

namespace {

// The pointers lead into the record itself, so addresses are rewritten in place and the array must
// not outlive the record. An address field left out here stays relative.
std::array<std::string*, 4> AddressesOf(GameData& g) { return {&g.thumbUrl, &g.imageUrl, &g.mapUrl, &g.childUrl}; }
std::array<std::string*, 1> AddressesOf(Category& c) { return {&c.requestUrl}; }
std::array<std::string*, 5> AddressesOf(PageItem& p) {
    return {&p.ThumbUrl, &p.ImageUrl, &p.MapUrl, &p.PieceUrl, &p.RequestUrl};
}

bool Fetchable(const std::string& address) {
    const std::string scheme = Url::Scheme(address);
    return scheme == "http" || scheme == "https";
}

}  // namespace

template <typename Record>
void ResolveAddresses(std::vector<Record>& records, const std::string& feedAddress) {
    const bool local = Url::Scheme(feedAddress) == "file";
    for (Record& r : records) {
        if constexpr (std::is_same_v<Record, Category>) {
            // Done before resolving, so the feed's own address keeps its case. The unsigned char
            // matters: std::tolower is undefined for negative values other than EOF.
            std::transform(r.requestUrl.begin(), r.requestUrl.end(), r.requestUrl.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        }
        for (std::string* address : AddressesOf(r)) {
            // Empty means none: resolved, it would name the feed itself.
            if (address->empty()) continue;
            *address = Url::Resolve(feedAddress, *address);
            // Under a remote feed, a category or page address that is not http or https is emptied
            // and so counts as none. A feed read from a file keeps its addresses, and pictures go
            // through ConfineAddresses below instead.
            if constexpr (!std::is_same_v<Record, GameData>) {
                if (!local && !Fetchable(*address)) address->clear();
            }
        }
    }
    if constexpr (std::is_same_v<Record, GameData>) PictureCells::ConfineAddresses(records, feedAddress);
}

template void ResolveAddresses<GameData>(std::vector<GameData>&, const std::string&);
template void ResolveAddresses<Category>(std::vector<Category>&, const std::string&);
template void ResolveAddresses<PageItem>(std::vector<PageItem>&, const std::string&);

void KeepUpTo(std::vector<GameData>& entries, const DateTime& day) {
    const auto future = [&day](const GameData& g) {
        if (g.year != day.year) return g.year > day.year;
        if (g.month != day.month) return g.month > day.month;
        // A month header is compared by year and month alone. On 10 May, the picture of 11 May
        // goes, the header for May stays whatever its day, and the one for June goes.
        return g.itemKind != GameData::ITEM_KIND_MONTH && g.day > day.day;
    };
    std::erase_if(entries, future);
    // The flag is only set here, never cleared, so an entry that arrives as finished stays so.
    for (GameData& g : entries)
        if (GlobalData::IsGameFinished(g.itemID)) g.isFinished = true;
}

void ProcessTopPages(std::vector<PageItem>& pages, const std::vector<GameData>& daily, const DateTime& today) {
    const int number = today.DayNumber();
    // Both ends count: a page with ActiveFrom and ActiveEnd equal to today's number is kept.
    std::erase_if(pages, [number](const PageItem& p) { return p.ActiveFrom > number || p.ActiveEnd < number; });
    const auto first = std::find_if(daily.begin(), daily.end(),
                                    [](const GameData& g) { return g.itemKind != GameData::ITEM_KIND_MONTH; });
    // The test for the end comes first, as a list that is empty or holds just month headers gives
    // nothing to read.
    if (first == daily.end() || first->year != today.year || first->month != today.month || first->day != today.day)
        return;
    PageItem page;
    page.Action = "PLAY";
    // Active for today alone, so this filter drops the page tomorrow.
    page.ActiveFrom = page.ActiveEnd = number;
    page.HintFree = first->hintFree;
    page.ImageUrl = first->imageUrl;
    page.ItemID = first->itemID;
    page.MapUrl = first->mapUrl;
    page.ThumbUrl = first->thumbUrl;
    page.Day = first->day;
    page.Month = first->month;
    page.Year = first->year;
    page.ItemKind = PageItem::PAGE_ITEM_KIND_GAME_DATA;
    page.SubTitle = first->title.empty() ? "Color daily image now!" : first->title;
    page.Title = today.Format("dd") + "\n" + DateTime::MonthName(today.month);
    // Put in front, so today's picture leads the pages.
    pages.insert(pages.begin(), page);
}

namespace {

// A finished picture keeps its kind; an open one is unlocked. Bonus pictures keep the new-video kinds.
void Prepare(GameData& g, bool bonus) {
    if (GlobalData::IsGameFinished(g.itemID)) {
        g.isFinished = true;
        return;
    }
    // Running this twice changes nothing more, since the free kinds fall to the default, as do
    // month headers and packs.
    switch (g.itemKind) {
        case GameData::ITEM_KIND_NEW_VIDEO_REWARD_MEDIUM:
            if (!bonus) g.itemKind = GameData::ITEM_KIND_FREE_MEDIUM;
            break;
        case GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE:
            if (!bonus) g.itemKind = GameData::ITEM_KIND_FREE_LARGE;
            break;
        case GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM:
        case GameData::ITEM_KIND_PURCHASE: g.itemKind = GameData::ITEM_KIND_FREE_MEDIUM; break;
        case GameData::ITEM_KIND_VIDEO_REWARD_LARGE: g.itemKind = GameData::ITEM_KIND_FREE_LARGE; break;
        default: break;
    }
}

}  // namespace

// Video and purchase cells left open by this get a free kind, which NextUnsolvedPicture accepts;
// the new-video kinds of a bonus entry are still passed over there.
void PrepareEntry(GameData& g) { Prepare(g, false); }

void PrepareBonusEntry(GameData& g) { Prepare(g, true); }

}  // namespace MenuFeeds
