/*
 * Writes the catalogue's JSON feeds under `out_` from the builder's gathered packs and categories
 * and from parsed parts of the source JSON. Each writer fills a record list in memory, then saves
 * it through ToJson and WriteFile, so a bad reference stops the build before that feed is written.
 * Entry and Address are given the path of the feed that will hold the link. Pack files are written
 * on the way through WriteCategories, and banners and cards are drawn beside the feeds that point
 * to them.
 */
#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "build_support.h"
#include "catalogue_builder.h"
#include "picture_art.h"

namespace CatalogueBuild {

// Members and banner are looked up with `at`, so they must already be keys of `pictures_`; an
// unknown key throws instead of adding an empty picture.
void Builder::WritePackFiles(const PackInfo& pack) {
    GameDataList list;
    for (const std::string& m : pack.members)
        list.dataList.push_back(Entry(pictures_.at(m), PackFeed(pack), GameData::ITEM_KIND_FREE_MEDIUM));
    WriteFile(out_ / PackFeed(pack), ToJson(list));
    WriteBanner(pictures_.at(pack.banner).source, out_ / BannerPath(pack), BANNER_WIDTH, BANNER_HEIGHT);
}

// A bonus category gets no list file here and keeps its requestUrl as it was, but its record still
// goes into categories.json. A pack is written only when its category equals the folder of a
// category that isn't bonus.
void Builder::WriteCategories() {
    CategoryList feed;
    for (CategoryInfo& info : categories_) {
        if (!info.record.bonus) {
            const std::string path = "categories/" + info.folder + ".json";
            // Set through the reference before the record is copied into `feed` below; a later
            // change would not reach categories.json.
            info.record.requestUrl = CategoryListAddress(path);
            GameDataList list;
            for (const GameData& e : info.list) {
                // The list entries are matched to pictures by id, while `pictures_` is keyed
                // otherwise, hence the scan. It relies on every listed itemID belonging to a
                // picture.
                const auto picture = std::find_if(pictures_.begin(), pictures_.end(),
                                                  [&](const auto& p) { return p.second.id == e.itemID; });
                if (e.itemKind == GameData::ITEM_KIND_FREE_LARGE ||
                    e.itemKind == GameData::ITEM_KIND_VIDEO_REWARD_LARGE ||
                    e.itemKind == GameData::ITEM_KIND_NEW_ART_LARGE ||
                    e.itemKind == GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE)
                    DrawLargeThumbnail(picture->second);
                list.dataList.push_back(Entry(picture->second, path, e.itemKind));
            }
            for (const PackInfo& pack : packs_) {
                if (pack.category != info.folder) continue;
                GameData cell;
                cell.itemID = pack.id;
                cell.itemKind = GameData::ITEM_KIND_PACK;
                cell.title = pack.title;
                cell.subTitle = pack.subTitle;
                cell.description = pack.description;
                cell.imageUrl = Address(path, BannerPath(pack));
                cell.thumbUrl = cell.imageUrl;
                cell.childUrl = Address(path, PackFeed(pack));
                // The position counts cells already in the list, earlier packs included, and is
                // clamped to its ends. With 3 pictures, position 10 becomes 3 (append) and -2
                // becomes 0. Of two packs at position 0, the later one in `packs_` ends up first.
                const size_t at = std::min<size_t>(std::max(0, pack.position), list.dataList.size());
                list.dataList.insert(list.dataList.begin() + static_cast<std::ptrdiff_t>(at), cell);
                WritePackFiles(pack);
            }
            WriteFile(out_ / path, ToJson(list));
        }
        feed.dataList.push_back(info.record);
    }
    WriteFile(out_ / "categories.json", ToJson(feed));
}

// With neither turns nor fixed dates, daily.json is still written, with an empty list.
void Builder::WriteDaily(const Json& value, const Day& today, int past, int span) {
    Reader r(value.is_null() ? Json::object() : value, where_ + ": \"daily\"");
    std::vector<std::string> cycle;
    for (const std::string& ref : r.Texts("pictures")) cycle.push_back(Find(ref, r.Where() + ": \"pictures\"").key);
    std::map<int, std::string> fixed;
    const Json& dates = r.Value("dates");
    if (!dates.is_null()) {
        if (!dates.is_object()) throw BuildError(r.Where() + ": \"dates\" must map days (yyyyMMdd) to pictures");
        for (const auto& [day, ref] : dates.items()) {
            const Day d = ParseDay(day, r.Where() + ": \"dates\"");
            if (!ref.is_string()) throw BuildError(r.Where() + ": \"dates\": \"" + day + "\" must name a picture");
            // Keyed by day number so that the loop over days can look a date up directly; a date
            // outside the window is checked here but never shown.
            fixed[d.Number()] = Find(ref.get<std::string>(), r.Where() + ": \"dates\"").key;
        }
    }
    GameDataList feed;
    if (!cycle.empty() || !fixed.empty()) {
        // Fixed dates alone are not enough: every other day takes its picture by a remainder of
        // the cycle's size, which must not be zero.
        if (cycle.empty()) throw BuildError(r.Where() + ": \"pictures\" must list the pictures that take turns");
        // From `past` days before the build date to `span` days after.
        const Day first = Back(today, past);
        std::vector<Day> days;
        // The extra one is the build date itself: `past` 2 and `span` 3 give 6 days, with today at
        // index 2.
        for (Day d = first; days.size() < static_cast<size_t>(past + span + 1); d = Next(d)) days.push_back(d);
        std::vector<GameData> entries;
        int lastMonth = -1;
        // Runs from the latest day to the earliest, so the feed starts with the newest. Testing
        // before the decrement lets the unsigned index stop after 0.
        for (size_t i = days.size(); i-- > 0;) {
            const Day& d = days[i];
            // March 2024 gives 202403. Since days come in order, the value changes once a month,
            // which puts one header ahead of that month's days; the starting -1 matches no month.
            if (d.year * 100 + d.month != lastMonth) {
                lastMonth = d.year * 100 + d.month;
                GameData header;
                header.itemID = StableId("month/" + std::to_string(lastMonth));
                Claim(header.itemID, "month " + std::to_string(lastMonth));
                header.itemKind = GameData::ITEM_KIND_MONTH;
                header.year = d.year;
                header.month = d.month;
                header.title = std::string(MONTHS[d.month - 1]) + " " + std::to_string(d.year);
                entries.push_back(header);
            }
            const auto pinned = fixed.find(d.Number());
            // The turn follows the day's index in the window, counted from its earliest day: with
            // 3 pictures, index 4 takes the second. A pinned day still uses up its index, so
            // pinning one date doesn't shift the pictures of the others.
            const std::string& ref = pinned != fixed.end() ? pinned->second : cycle[i % cycle.size()];
            GameData entry = Entry(pictures_.at(ref), "daily.json", GameData::ITEM_KIND_FREE_MEDIUM);
            // A day's own id: solving the daily picture is a finish of its own.
            entry.itemID = StableId("daily/" + std::to_string(d.Number()));
            Claim(entry.itemID, "daily " + std::to_string(d.Number()));
            entry.year = d.year;
            entry.month = d.month;
            entry.day = d.day;
            entries.push_back(entry);
        }
        feed.dataList = std::move(entries);
    }
    WriteFile(out_ / "daily.json", ToJson(feed));
}

// A null list still produces top_pages.json, with no pages; any other value that is not an array
// stops the build.
void Builder::WriteTopPages(const Json& list, const Day& today, int past, int span) {
    const std::string where = where_ + ": \"topPages\"";
    if (!list.is_null() && !list.is_array()) throw BuildError(where + " must be a list");
    PageItemDataList feed;
    for (size_t i = 0; list.is_array() && i < list.size(); ++i) {
        Reader r(list[i], where + "[" + std::to_string(i) + "]");
        PageItem page;
        page.Title = r.Text("title");
        page.SubTitle = r.Text("subTitle");
        page.Action = r.Text("action");
        const std::string kind = r.Text("kind", "picture");
        const std::string from = r.Text("from"), to = r.Text("to");
        // By default a card shows as long as the daily pictures run.
        const Day fromDay = Back(today, past), toDay = Back(today, -span);
        // Each end falls back on its own, so a card with only `to` starts at the first daily day.
        page.ActiveFrom = (from.empty() ? fromDay : ParseDay(from, r.Where() + ": \"from\"")).Number();
        page.ActiveEnd = (to.empty() ? toDay : ParseDay(to, r.Where() + ": \"to\"")).Number();
        const std::string thumb = r.Text("thumb");
        const std::string picture = r.Text("picture");
        const std::string url = r.Text("url");
        if (kind == "picture") {
            // A picture card takes both its map and its thumbnail from the picture; `thumb` is not
            // used for this kind.
            const Picture& p = Find(picture, r.Where() + ": \"picture\"");
            page.ItemKind = PageItem::PAGE_ITEM_KIND_GAME_DATA;
            page.ItemID = p.id;
            page.MapUrl = Address("top_pages.json", p.svgPath);
            page.ThumbUrl = Address("top_pages.json", p.thumbPath);
            page.categoryids = p.categoryids;
            page.Day = today.day, page.Month = today.month, page.Year = today.year;
        } else if (kind == "link" || kind == "notice") {
            if (!picture.empty())
                throw BuildError(r.Where() + ": a " + kind + " card has no \"picture\" (use \"thumb\")");
            // A notice passes the same checks but keeps the ItemKind that PageItem starts with.
            if (kind == "link") {
                if (url.empty()) throw BuildError(r.Where() + ": a link card needs a \"url\"");
                page.ItemKind = PageItem::PAGE_ITEM_KIND_OPEN_URL;
                page.RequestUrl = url;
            }
            if (!thumb.empty()) {
                // Numbered by the card's place in the list, not by how many images were drawn: a
                // card at index 2 gets cards/3.png even if the two before it have none.
                const std::string card = "cards/" + std::to_string(i + 1) + ".png";
                WriteBanner(Find(thumb, r.Where() + ": \"thumb\"").source, out_ / card, CARD_WIDTH, CARD_HEIGHT);
                page.ThumbUrl = Address("top_pages.json", card);
            }
        } else {
            throw BuildError(r.Where() + ": \"kind\" must be picture, link or notice, not \"" + kind + "\"");
        }
        // Comes after the kind has been checked, so an unknown kind is reported first, and covers
        // picture and notice cards alike.
        if (kind != "link" && !url.empty()) throw BuildError(r.Where() + ": only a link card has a \"url\"");
        feed.pages.push_back(page);
    }
    WriteFile(out_ / "top_pages.json", ToJson(feed));
}

// Without a bonus section nothing is written at all, unlike the daily and top page feeds, which
// are then written empty.
void Builder::WriteBonus(const Json& value) {
    if (value.is_null()) return;
    const std::string where = where_ + ": \"bonus\"";
    if (!value.is_object()) throw BuildError(where + " must map list names to pictures");
    for (const auto& [name, refs] : value.items()) {
        const std::string file = "bonus/" + PlainName(name, where) + ".json";
        if (!refs.is_array() || refs.empty()) throw BuildError(where + ": \"" + name + "\" must list pictures");
        GameDataList list;
        for (const Json& ref : refs) {
            if (!ref.is_string()) throw BuildError(where + ": \"" + name + "\" must list pictures");
            list.dataList.push_back(Entry(Find(ref.get<std::string>(), where + ": \"" + name + "\""), file,
                                          GameData::ITEM_KIND_FREE_MEDIUM));
        }
        WriteFile(out_ / file, ToJson(list));
    }
}

// Goes through JSON text because FromJson parses a string. A null value is read as an empty
// object, and a format error is rethrown as a BuildError that names the source and the key.
template <typename Record>
Record Builder::ReadRecord(const Json& value, const std::string& key) {
    try {
        return FromJson<Record>(value.is_null() ? "{}" : value.dump());
    } catch (const RecordFormatError& e) {
        throw BuildError(where_ + ": \"" + key + "\": " + e.what());
    }
}

void Builder::WriteAds(const Json& config, const Json& display) {
    WriteFile(out_ / "ad_config.json", ToJson(ReadRecord<AdConfigs>(config, "adConfig")));
    WriteFile(out_ / "ad_display.json", ToJson(ReadRecord<AdDisplayConfig>(display, "adDisplay")));
}

}  // namespace CatalogueBuild
