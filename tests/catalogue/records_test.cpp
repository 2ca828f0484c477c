/*
 * Checks how JSON text becomes catalogue records and how records become text again. The reading
 * tests pass literal or generated text to FromJson and compare single fields, or whole records
 * through their equality operator; text of the wrong shape must end in RecordFormatError. The
 * limit tests build oversized input with ListOf or nlohmann's dump, then look both at what was
 * kept and at what LogLines caught of the reader's messages. The remaining tests pin the exact
 * text ToJson writes, the cache file names and the picture record made from a page entry.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "platform/core/log.h"

namespace {

TEST(RecordsTest, DefaultsFromAnEmptyObject) {
    const GameData g = FromJson<GameData>("{}");
    EXPECT_EQ(g.itemID, -1);
    EXPECT_EQ(g.year, -1);
    EXPECT_EQ(g.month, -1);
    EXPECT_EQ(g.day, -1);
    EXPECT_EQ(g.version, 1);
    EXPECT_FALSE(g.isFinished);
    EXPECT_EQ(g.itemKind, 0);
    EXPECT_TRUE(g.categoryids.empty());
    // The whole record is compared too, which brings in fields not named above, such as the texts
    // and pieces.
    EXPECT_EQ(g, GameData{});
}

TEST(RecordsTest, ReadingByExactKeysIgnoringUnknownOnes) {
    // The first entry holds both itemID and ItemID, and 42 must win over 7: keys are matched with
    // their case. The nested unknown value has to be skipped as a whole for the second entry to be
    // read at all.
    const GameDataList list = FromJson<GameDataList>(R"({"dataList":[
        {"itemID": 42, "ItemID": 7, "mapUrl": "http://x/m.svg", "itemKind": 1009, "title": null,
         "categoryids": [3, 5], "complexArt": true, "unknown": {"deep": [1, 2]}},
        {}], "extra": 1})");
    ASSERT_EQ(list.dataList.size(), 2u);
    const GameData& g = list.dataList[0];
    EXPECT_EQ(g.itemID, 42);
    EXPECT_EQ(g.mapUrl, "http://x/m.svg");
    EXPECT_EQ(g.itemKind, GameData::ITEM_KIND_PACK);
    // A null leaves the field at its default, while a value of the wrong type, such as 5 for a
    // title, makes the read fail.
    EXPECT_EQ(g.title, "");
    EXPECT_EQ(g.categoryids, (std::vector<int32_t>{3, 5}));
    EXPECT_TRUE(g.complexArt);
    // An empty object still counts as an entry and gets the defaults; it is not dropped from the
    // list.
    EXPECT_EQ(list.dataList[1], GameData{});
    // A byte-order mark in front is accepted.
    EXPECT_EQ(FromJson<GameFinishedDataList>("\xEF\xBB\xBF{\"dataList\":[12,7]}").dataList,
              (std::vector<int32_t>{12, 7}));
}

TEST(RecordsTest, TextThatIsNotTheRecordFails) {
    // Numbers must fit their field exactly: 1.5 is not rounded, and 4294967296 is refused, though
    // cut to 32 bits it would read as 0. The numbers with huge exponents overflow a double, and
    // that too must surface as RecordFormatError rather than as the parser's own exception. One
    // wrong item, as in [1, "2"], fails the whole record.
    for (const char* bad : {"", "[]", "not json", "9.999999e99999999", "{\"itemID\": 1e999}", "{\"itemID\": \"42\"}",
                            "{\"itemID\": 1.5}", "{\"itemID\": 4294967296}", "{\"isFinished\": 1}",
                            "{\"categoryids\": [1, \"2\"]}", "{\"categoryids\": 3}", "{\"title\": 5}"}) {
        EXPECT_THROW(FromJson<GameData>(bad), RecordFormatError) << bad;
    }
    // One entry of the wrong type fails the whole list; it is not skipped.
    EXPECT_THROW(FromJson<GameDataList>("{\"dataList\": [1]}"), RecordFormatError);
    // Containers where the record has a plain value or another kind of container.
    for (const char* bad : {"{\"dataList\": [[1]]}", "{\"dataList\": {}}", "{\"dataList\": [{\"title\": {}}]}",
                            "{\"dataList\": [{\"categoryids\": [[1]]}]}", "{\"dataList\": [{\"itemID\": [1]}]}",
                            "{\"dataList\": \"x\"}"}) {
        EXPECT_THROW(FromJson<GameDataList>(bad), RecordFormatError) << bad;
    }
    // What another record would read is nothing to this one.
    EXPECT_EQ(FromJson<GameData>(R"({"pages": [[[1]]], "dataList": {"a": [2]}, "itemID": 3})").itemID, 3);
}

// Text of `count` copies of `entry` in the list field `field`.
std::string ListOf(const char* field, const std::string& entry, size_t count) {
    // The entry is pasted in as it stands, so it must be valid JSON itself. ListOf("dataList",
    // "{}", 2) gives {"dataList":[{},{}]}, and a count of 0 gives an empty list.
    std::string text = std::string("{\"") + field + "\":[";
    for (size_t i = 0; i < count; ++i) text += (i ? "," : "") + entry;
    return text + "]}";
}

// Collects what the reader logs while it lives.
struct LogLines {
    std::vector<std::string> lines;
    Log::Sink previous;
    LogLines() {
        // The sink holds this object's address, so a LogLines must stay where it was made and not
        // be copied or moved. Each line is copied into a string because a string_view does not own
        // its text. Nothing is passed on to the previous sink meanwhile.
        previous = Log::SetSink([this](Log::Severity, std::string_view line) { lines.emplace_back(line); });
    }
    // Without this the log would go on calling a sink whose object is gone.
    ~LogLines() { Log::SetSink(previous); }
    bool Has(const std::string& part) const {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

// Every list of a feed keeps its first entries up to what the game can use, and says so; the
// store's own lists are the player's progress and keep everything.
TEST(RecordsTest, ListsOfAFeedKeepTheirFirstEntries) {
    struct Case {
        // Used as the trace label and also as the words expected in the log after the count, so it
        // has to match the reader's own wording.
        const char* what;
        std::function<size_t(size_t)> read;  // entries in, entries kept
        size_t limit;                        // SIZE_MAX: never cut
    };
    const Case cases[] = {
        {"pictures",
         [](size_t n) {
             // Entries with an id, not empty ones, so that the kept entries are seen to be read
             // and not just counted.
             const GameDataList list = FromJson<GameDataList>(ListOf("dataList", "{\"itemID\":7}", n));
             for (const GameData& g : list.dataList) EXPECT_EQ(g.itemID, 7);
             return list.dataList.size();
         },
         FeedLimits::MAX_PICTURES},
        {"categories", [](size_t n) { return FromJson<CategoryList>(ListOf("dataList", "{}", n)).dataList.size(); },
         FeedLimits::MAX_CATEGORIES},
        {"top pages", [](size_t n) { return FromJson<PageItemDataList>(ListOf("pages", "{}", n)).pages.size(); },
         FeedLimits::MAX_PAGES},
        {"ad placements",
         [](size_t n) { return FromJson<AdConfigs>(ListOf("listAdConfig", "{}", n)).listAdConfig.size(); },
         FeedLimits::MAX_PLACEMENTS},
        {"category ids", [](size_t n) { return FromJson<GameData>(ListOf("categoryids", "5", n)).categoryids.size(); },
         FeedLimits::MAX_CATEGORY_IDS},
        {"category ids",
         [](size_t n) {
             // The same limit has to hold one level down, inside a page. For n = 2 the text is
             // {"pages":[{"categoryids":[5,5]}]}.
             const std::string pages = "{\"pages\":[" + ListOf("categoryids", "5", n) + "]}";
             return FromJson<PageItemDataList>(pages).pages.at(0).categoryids.size();
         },
         FeedLimits::MAX_CATEGORY_IDS},
        {"finished",
         [](size_t n) { return FromJson<GameFinishedDataList>(ListOf("dataList", "12", n)).dataList.size(); },
         SIZE_MAX},
        {"stamps",
         [](size_t n) { return FromJson<DataCacheDataList>(ListOf("dataCaches", "{}", n)).dataCaches.size(); },
         SIZE_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A list without a limit is tried at twice the picture limit. SIZE_MAX itself cannot be
        // used as a length, and adding 3 to it below would wrap round to 2.
        const size_t at = c.limit == SIZE_MAX ? FeedLimits::MAX_PICTURES * 2 : c.limit;
        {
            // The block ends this collector before the next one starts, so the lines of the two
            // reads stay apart.
            LogLines log;
            // A list of exactly the limit is kept whole and without a message; the cut starts at
            // one entry more.
            EXPECT_EQ(c.read(at), at);
            EXPECT_TRUE(log.lines.empty());
        }
        LogLines log;
        EXPECT_EQ(c.read(at + 3), c.limit == SIZE_MAX ? at + 3 : c.limit);
        if (c.limit != SIZE_MAX) {
            // The message has to give the number of entries found, not the number kept: with a
            // limit of 10, the 13 entries sent would be reported as "13 pictures".
            EXPECT_TRUE(log.Has(std::to_string(at + 3) + " " + c.what)) << (log.lines.empty() ? "" : log.lines[0]);
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

// A text field keeps its first bytes, never half a character; an address that long is left out
// (cut short it would lead somewhere else).
TEST(RecordsTest, LongTextsAreCutAndLongAddressesLeftOut) {
    const size_t limit = FeedLimits::MAX_TEXT_BYTES;
    struct Case {
        std::string title, thumbUrl;
        std::string keptTitle, keptThumbUrl;
    };
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    std::string euros;
    while (euros.size() < limit + 10) euros += euro;
    // Sizes are in bytes. For the euro signs limit / 3 * 3 is the largest whole number of
    // characters that fits: a limit of 100 would keep 99 bytes, because the 34th character would
    // end at byte 102.
    const Case cases[] = {
        {std::string(limit, 't'), std::string(limit, 'u'), std::string(limit, 't'), std::string(limit, 'u')},
        {std::string(limit + 1, 't'), std::string(limit + 1, 'u'), std::string(limit, 't'), ""},
        {euros, "", euros.substr(0, limit / 3 * 3), ""},
        {std::string(1u << 20, 't'), "http://x/" + std::string(1u << 20, 'u'), std::string(limit, 't'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.size());
        LogLines log;
        const nlohmann::json entry = {{"title", c.title}, {"thumbUrl", c.thumbUrl}, {"itemID", 4}};
        // The braces around entry make it a list of one, which the size check below confirms.
        const GameDataList list = FromJson<GameDataList>(nlohmann::json{{"dataList", {entry}}}.dump());
        ASSERT_EQ(list.dataList.size(), 1u);
        EXPECT_EQ(list.dataList[0].title, c.keptTitle);
        EXPECT_EQ(list.dataList[0].thumbUrl, c.keptThumbUrl);
        // The id shows that cutting or dropping a text leaves the rest of its entry intact.
        EXPECT_EQ(list.dataList[0].itemID, 4);
        // The log must speak exactly when one of the two texts is over the limit, and stay silent
        // when both just fit.
        EXPECT_EQ(log.lines.empty(), c.title.size() <= limit && c.thumbUrl.size() <= limit);
    }
    // The same for the other records' texts and addresses.
    const std::string longText(limit + 1, 'c');
    // Here at(0) throws if the entry was not kept, which fails the test instead of reading past
    // the end.
    const Category category =
        FromJson<CategoryList>(nlohmann::json{{"dataList", {{{"title", longText}, {"requestUrl", longText}}}}}.dump())
            .dataList.at(0);
    EXPECT_EQ(category.title.size(), limit);
    EXPECT_EQ(category.requestUrl, "");
    const PageItem page =
        FromJson<PageItem>(nlohmann::json{{"Title", longText}, {"ThumbUrl", longText}, {"Action", longText}}.dump());
    EXPECT_EQ(page.Title.size(), limit);
    // Action is treated as a text and cut, unlike ThumbUrl, which is emptied.
    EXPECT_EQ(page.Action.size(), limit);
    EXPECT_EQ(page.ThumbUrl, "");
}

TEST(RecordsTest, WritingGivesEveryFieldInDeclarationOrder) {
    GameData g;
    g.itemID = 9;
    g.title = "Owl";
    const std::string text = ToJson(g);
    // The text is compared whole, so adding, moving or renaming a field shows up here. Fields
    // still at their defaults are written as well.
    EXPECT_EQ(text,
              R"({"itemID":9,"imageUrl":"","thumbUrl":"","mapUrl":"","itemKind":0,"year":-1,"month":-1,"day":-1,)"
              R"("title":"Owl","hintFree":0,"parentID":0,"isFinished":false,"childUrl":"","version":1,"subTitle":"",)"
              R"("description":"","categoryids":[],"complexArt":false,"pieces":0})");
    EXPECT_EQ(FromJson<GameData>(text), g);

    DataCacheDataList stamps;
    stamps.dataCaches.push_back(DataCache{"data_7", "2026/03/05 10:00:00"});
    EXPECT_EQ(ToJson(stamps), R"({"dataCaches":[{"fileName":"data_7","dateTime":"2026/03/05 10:00:00"}]})");
    EXPECT_EQ(FromJson<DataCacheDataList>(ToJson(stamps)), stamps);

    PageItemDataList pages;
    pages.pages.resize(1);
    // Values other than the defaults, so that a field lost in writing or reading makes the two
    // records differ.
    pages.pages[0].ActiveFrom = 20261201;
    pages.pages[0].categoryids = {1};
    EXPECT_EQ(FromJson<PageItemDataList>(ToJson(pages)), pages);
    CategoryList categories;
    // The two flags differ, so mixing them up on one side only would show.
    categories.dataList.push_back(Category{"Animals", 7, "http://c/7.json", false, true});
    EXPECT_EQ(FromJson<CategoryList>(ToJson(categories)), categories);
}

TEST(RecordsTest, CacheFileNames) {
    EXPECT_EQ(GameData::GetMapUrl(7), "getgoogle_7");
    // The default id -1 gets a name like any other number, sign included.
    EXPECT_EQ(GameData::GetThumbUrl(-1), "thumb_-1");
    GameData g;
    g.itemID = 42;
    // The member forms build the name from the record's own itemID; its address fields are empty
    // here and play no part.
    EXPECT_EQ(g.GetThumbUrl(), "thumb_42");
    EXPECT_EQ(g.GetImageUrl(), "image_42");
    EXPECT_EQ(g.GetPieceUrl(), "getmicrosoft_42");
    EXPECT_EQ(g.GetFinishedPieceUrl(), "getapple_42");
    EXPECT_EQ(g.GetFinishedWork(), "finished_42");
    EXPECT_EQ(g.GetOriginImage(), "origin_42");
}

// A category's cache is its list's: named after the list's address, whatever the category's id.
TEST(RecordsTest, CategoryCacheFileNamedAfterTheListsAddress) {
    const std::string sea = "https://shardlume.example/lists/sea.json";
    // The expected name is a literal because it must not change between builds: cache files
    // written under the old name would no longer be found.
    EXPECT_EQ((Category{"Sea", 7, sea, false, false}).GetFileName(), "data_61abb832963d64d7")
        << "the same in every build";
    EXPECT_EQ((Category{"Other", 8, sea, false, false}).GetFileName(),
              (Category{"Sea", 7, sea, false, false}).GetFileName());
    // The host is part of what is hashed, and so is the query in the next check; the same path
    // alone does not give the same name.
    EXPECT_NE((Category{"Sea", 7, "https://elsewhere.example/lists/sea.json", false, false}).GetFileName(),
              (Category{"Sea", 7, sea, false, false}).GetFileName());
    EXPECT_NE((Category{"Sea", 7, sea + "?v=2", false, false}).GetFileName(),
              (Category{"Sea", 7, sea, false, false}).GetFileName());
    // Never an earlier version's name (data_ and the id), so its old file is not taken for this one.
    EXPECT_NE((Category{"", 7, "", false, false}).GetFileName(), "data_7");
}

TEST(RecordsTest, PageItemCreatesItsPictureRecord) {
    PageItem page = FromJson<PageItem>(R"({"Title":"Today","SubTitle":"s","ThumbUrl":"t","ItemID":5,"ItemKind":1002,
        "HintFree":2,"ImageUrl":"i","MapUrl":"m","Day":3,"Month":4,"Year":2026,"categoryids":[]})");
    GameData g = page.CreateGameData();
    EXPECT_EQ(g.itemID, 5);
    EXPECT_EQ(g.itemKind, GameData::ITEM_KIND_FREE_MEDIUM);
    EXPECT_EQ(g.thumbUrl, "t");
    EXPECT_EQ(g.imageUrl, "i");
    EXPECT_EQ(g.mapUrl, "m");
    EXPECT_EQ(g.hintFree, 2);
    EXPECT_EQ(g.day, 3);
    EXPECT_EQ(g.month, 4);
    EXPECT_EQ(g.year, 2026);
    // The page's Title, "Today", is not carried over, and version is the record's default since
    // the page text gives none.
    EXPECT_EQ(g.title, "");
    EXPECT_EQ(g.version, 1);
    EXPECT_TRUE(g.categoryids.empty());
    // The record is built from the page as it is at the call, so a second call picks up the
    // changed ids.
    page.categoryids = {3, 5};
    EXPECT_EQ(page.CreateGameData().categoryids, (std::vector<int32_t>{3, 5}));
}

}  // namespace
