/*
 * Turns downloaded catalogue text into records and trims them in place before the menu shows them.
 * Read checks the request and hands its body to ReadText, where a malformed record becomes a
 * logged nullopt that the loading tasks can test. The other functions edit the caller's vectors or
 * entries directly and take their finished marks from GlobalData. ProcessTopPages looks at the
 * daily list after KeepUpTo has cut it, so the daily feed has to be loaded before the top pages.
 */
#include "screens/menu/main_menu_feeds.h"

#include <algorithm>

#include "catalogue/global_data.h"
#include "platform/core/log.h"
#include "platform/net/http.h"

namespace MenuFeeds {

template <typename Record>
std::optional<Record> ReadText(const std::string& text, const std::string& what) {
    // Only a format error turns into an empty result here; any other exception passes through to
    // the caller.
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

// The template bodies live in this source file, so a record type read from elsewhere needs its own
// line here or the link fails.
template std::optional<AdConfigs> Read<AdConfigs>(const HttpRequest&);
template std::optional<AdDisplayConfig> Read<AdDisplayConfig>(const HttpRequest&);
template std::optional<CategoryList> Read<CategoryList>(const HttpRequest&);
template std::optional<GameDataList> Read<GameDataList>(const HttpRequest&);
template std::optional<PageItemDataList> Read<PageItemDataList>(const HttpRequest&);
template std::optional<GameDataList> ReadText<GameDataList>(const std::string&, const std::string&);

void KeepUpTo(std::vector<GameData>& entries, const DateTime& day) {
    const auto future = [&day](const GameData& g) {
        // A differing year or month settles the order before the days are compared. With `day` at
        // 10 March, 28 February is kept because month 2 is not above 3, although 28 is above 10.
        if (g.year != day.year) return g.year > day.year;
        if (g.month != day.month) return g.month > day.month;
        return g.itemKind != GameData::ITEM_KIND_MONTH && g.day > day.day;
    };
    std::erase_if(entries, future);
    for (GameData& g : entries)
        if (GlobalData::IsGameFinished(g.itemID)) g.isFinished = true;
}

void ProcessTopPages(std::vector<PageItem>& pages, const std::vector<GameData>& daily, const DateTime& today) {
    const int number = today.DayNumber();
    // Both ends are inclusive: a page whose ActiveFrom and ActiveEnd equal today's number stays.
    std::erase_if(pages, [number](const PageItem& p) { return p.ActiveFrom > number || p.ActiveEnd < number; });
    const auto first = std::find_if(daily.begin(), daily.end(),
                                    [](const GameData& g) { return g.itemKind != GameData::ITEM_KIND_MONTH; });
    // Only the first picture is checked, so one dated today further down the list adds no page.
    if (first == daily.end() || first->year != today.year || first->month != today.month || first->day != today.day)
        return;
    PageItem page;
    page.Action = "PLAY";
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
    page.SubTitle = first->title.empty() ? "Today's picture is ready to play" : first->title;
    page.Title = today.Format("dd") + "\n" + DateTime::MonthName(today.month);
    pages.insert(pages.begin(), page);
}

void DropBlankPictures(std::vector<GameData>& entries, const std::string& what) {
    const size_t read = entries.size();
    // One filled field out of the five is enough to keep an entry, so a pack with only a childUrl
    // stays.
    std::erase_if(entries, [](const GameData& g) {
        return g.title.empty() && g.thumbUrl.empty() && g.imageUrl.empty() && g.mapUrl.empty() && g.childUrl.empty();
    });
    if (entries.size() < read)
        Log::Warning(what + ": " + std::to_string(read - entries.size()) + " pictures with nothing to show left out");
}

namespace {

// A finished picture keeps its kind; an open one is unlocked. Bonus pictures keep the new-video kinds.
void Prepare(GameData& g, bool bonus) {
    if (GlobalData::IsGameFinished(g.itemID)) {
        g.isFinished = true;
        return;
    }
    switch (g.itemKind) {
        case GameData::ITEM_KIND_NEW_VIDEO_REWARD_MEDIUM:
            if (!bonus) g.itemKind = GameData::ITEM_KIND_FREE_MEDIUM;
            break;
        case GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE:
            if (!bonus) g.itemKind = GameData::ITEM_KIND_FREE_LARGE;
            break;
        case GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM:
        // A tap on a purchase kind only plays a sound in OnItemSelected; as a free kind the
        // picture opens.
        case GameData::ITEM_KIND_PURCHASE: g.itemKind = GameData::ITEM_KIND_FREE_MEDIUM; break;
        case GameData::ITEM_KIND_VIDEO_REWARD_LARGE: g.itemKind = GameData::ITEM_KIND_FREE_LARGE; break;
        default: break;
    }
}

}  // namespace

void PrepareEntry(GameData& g) { Prepare(g, false); }

// The loader runs this on the stored bonus list at each visit; a second pass changes nothing,
// since the free kinds fall to the default case.
void PrepareBonusEntry(GameData& g) { Prepare(g, true); }

}  // namespace MenuFeeds
