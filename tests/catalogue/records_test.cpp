#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "catalogue/records.h"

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
    EXPECT_EQ(g, GameData{});
}

TEST(RecordsTest, ReadingByExactKeysIgnoringUnknownOnes) {
    const GameDataList list = FromJson<GameDataList>(R"({"dataList":[
        {"itemID": 42, "ItemID": 7, "mapUrl": "http://x/m.svg", "itemKind": 1009, "title": null,
         "categoryids": [3, 5], "complexArt": true, "unknown": {"deep": [1, 2]}},
        {}], "extra": 1})");
    ASSERT_EQ(list.dataList.size(), 2u);
    const GameData& g = list.dataList[0];
    EXPECT_EQ(g.itemID, 42);
    EXPECT_EQ(g.mapUrl, "http://x/m.svg");
    EXPECT_EQ(g.itemKind, GameData::ITEM_KIND_PACK);
    EXPECT_EQ(g.title, "");
    EXPECT_EQ(g.categoryids, (std::vector<int32_t>{3, 5}));
    EXPECT_TRUE(g.complexArt);
    EXPECT_EQ(list.dataList[1], GameData{});
    // A byte-order mark in front is accepted.
    EXPECT_EQ(FromJson<GameFinishedDataList>("\xEF\xBB\xBF{\"dataList\":[12,7]}").dataList,
              (std::vector<int32_t>{12, 7}));
}

TEST(RecordsTest, TextThatIsNotTheRecordFails) {
    for (const char* bad : {"", "[]", "not json", "9.999999e99999999", "{\"itemID\": 1e999}", "{\"itemID\": \"42\"}",
                            "{\"itemID\": 1.5}", "{\"itemID\": 4294967296}", "{\"isFinished\": 1}",
                            "{\"categoryids\": [1, \"2\"]}", "{\"categoryids\": 3}", "{\"title\": 5}"}) {
        EXPECT_THROW(FromJson<GameData>(bad), RecordFormatError) << bad;
    }
    EXPECT_THROW(FromJson<GameDataList>("{\"dataList\": [1]}"), RecordFormatError);
}

TEST(RecordsTest, WritingGivesEveryFieldInDeclarationOrder) {
    GameData g;
    g.itemID = 9;
    g.title = "Owl";
    const std::string text = ToJson(g);
    EXPECT_EQ(text,
              R"({"itemID":9,"imageUrl":"","thumbUrl":"","mapUrl":"","itemKind":0,"year":-1,"month":-1,"day":-1,)"
              R"("title":"Owl","hintFree":0,"parentID":0,"isFinished":false,"childUrl":"","version":1,"subTitle":"",)"
              R"("description":"","categoryids":[],"complexArt":false})");
    EXPECT_EQ(FromJson<GameData>(text), g);

    DataCacheDataList stamps;
    stamps.dataCaches.push_back(DataCache{"data_7", "2026/03/05 10:00:00"});
    EXPECT_EQ(ToJson(stamps), R"({"dataCaches":[{"fileName":"data_7","dateTime":"2026/03/05 10:00:00"}]})");
    EXPECT_EQ(FromJson<DataCacheDataList>(ToJson(stamps)), stamps);

    PageItemDataList pages;
    pages.pages.resize(1);
    pages.pages[0].ActiveFrom = 20261201;
    pages.pages[0].categoryids = {1};
    EXPECT_EQ(FromJson<PageItemDataList>(ToJson(pages)), pages);
    CategoryList categories;
    categories.dataList.push_back(Category{"Animals", 7, "http://c/7.json", false, true});
    EXPECT_EQ(FromJson<CategoryList>(ToJson(categories)), categories);
}

TEST(RecordsTest, CacheFileNames) {
    EXPECT_EQ(GameData::GetMapUrl(7), "getgoogle_7");
    EXPECT_EQ(GameData::GetThumbUrl(-1), "thumb_-1");
    GameData g;
    g.itemID = 42;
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
    EXPECT_EQ((Category{"Sea", 7, sea, false, false}).GetFileName(), "data_61abb832963d64d7")
        << "the same in every build";
    EXPECT_EQ((Category{"Other", 8, sea, false, false}).GetFileName(),
              (Category{"Sea", 7, sea, false, false}).GetFileName());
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
    EXPECT_EQ(g.title, "");
    EXPECT_EQ(g.version, 1);
    EXPECT_TRUE(g.categoryids.empty());
    page.categoryids = {3, 5};
    EXPECT_EQ(page.CreateGameData().categoryids, (std::vector<int32_t>{3, 5}));
}

}  // namespace
