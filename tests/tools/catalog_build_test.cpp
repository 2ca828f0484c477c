/*
 * Runs the catalogue tool as a separate process on a small source tree and checks the files it
 * writes. Catalogue makes the tree in a temporary folder, Build runs the tool through the shell,
 * and Read parses a feed with the game's own record types. The tests then follow the addresses in
 * the feeds to real files, compare ids, dates and thumbnail widths, and try base addresses, broken
 * sources and the contact sheet. Each test builds its own tree, so they share no output and can
 * run in any order. Many expected numbers come from DESCRIPTION, so a change there moves them.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "catalogue/feed_addresses.h"
#include "catalogue/records.h"
#include "platform/image/image_decoder.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string TOOL = SHARDLUME_CATALOG_PATH;

// Two triangles that fill a 40 x 30 picture: the upper left one in `fill`, by which the sheet test
// tells pictures apart, the lower right one in a fixed colour.
std::string Triangles(const std::string& fill) {
    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 30'><polygon points='0,0 40,0 0,30' fill='" + fill +
           "'/><polygon points='40,0 40,30 0,30' fill='#204060'/></svg>";
}

// The folder "Sea" and the bonus key "Gift" have capitals so that the tests can see the written
// addresses come out in lower case, while pictures are named here in lower case already. A build
// date of 15 March 2026 with 40 daily days gives 3 February to 24 April. The picture extra/gift
// belongs to no category: it is reached through one daily date and the bonus list.
const char* DESCRIPTION = R"({
  "buildDate": "20260315",
  "dailyDays": 40,
  "categories": [
    {"folder": "Sea", "title": "Sea", "large": ["wave"], "new": ["calm"]},
    {"folder": "shapes", "title": "Shapes", "videoReward": ["dot"]},
    {"title": "Bonus", "bonus": true}
  ],
  "packs": [{"name": "Coast", "title": "Coast", "subTitle": "2 pictures", "description": "Along the shore",
             "category": "Sea", "banner": "sea/wave", "pictures": ["sea/calm", "shapes/dot"]}],
  "daily": {"pictures": ["sea/wave", "shapes/dot"], "dates": {"20260314": "extra/gift"}},
  "topPages": [
    {"kind": "picture", "picture": "sea/calm", "title": "Calm", "action": "PLAY"},
    {"kind": "link", "url": "https://example.com/news", "thumb": "shapes/dot", "title": "News", "from": "20260101", "to": "20261231"}
  ],
  "bonus": {"Gift": ["extra/gift"]},
  "adConfig": {"listAdConfig": [{"adProvider": "admob", "adKind": 1003}],
               "sampleNetworks": [{"adProvider": "admob", "fill": false}]},
  "adDisplay": {"fullAfterPlay": true}
})";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value; an
    // unreadable file counts as a failure and reads as empty.
    EXPECT_TRUE(in.good()) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a source tree and builds it.
struct Catalogue {
    TempFolder folder;
    // Initialised from `folder`, so they must be declared after it.
    fs::path src = folder.path / "src", out = folder.path / "out";

    Catalogue() {
        fs::create_directories(src / "Sea");
        fs::create_directories(src / "shapes");
        fs::create_directories(src / "extra");
        folder.Write("src/Sea/Wave.svg", Triangles("#3060c0"));
        folder.Write("src/Sea/calm.svg", Triangles("#80a0e0"));
        folder.Write("src/shapes/dot.svg", Triangles("#e04040"));
        folder.Write("src/extra/gift.svg", Triangles("#40e040"));
        folder.Write("src/catalogue.json", DESCRIPTION);
    }
    RunResult Build(const std::string& flags = "", const fs::path& to = {}) const {
        // Paths are quoted but `flags` is not, so it can hold several arguments, without
        // characters the shell treats specially.
        return RunTool(TOOL,
                       "build " + Quote(src.string()) + " -o " + Quote((to.empty() ? out : to).string()) + " " + flags);
    }
    // A feed's record, checked to be written whole: every field, in order, nothing else.
    template <typename Record>
    Record Read(const std::string& feed) const {
        const std::string text = ReadText(out / feed);
        // Written again from the parsed record, the text must match byte for byte, so an extra,
        // missing or misplaced field shows up as a difference.
        const Record record = FromJson<Record>(text);
        EXPECT_EQ(ToJson(record), text) << feed;
        return record;
    }
    // Follows an address the way a browser resolves a link from the feed that holds it.
    fs::path Resolve(const std::string& feed, const std::string& address) const {
        // From categories/sea.json, "../packs/coast.json" becomes packs/coast.json under `out`.
        // This works on the path text alone and suits relative addresses, not ones with a base.
        return ((out / feed).parent_path() / address).lexically_normal();
    }
};

void ExpectLowerCase(const std::string& address) {
    for (char c : address) EXPECT_FALSE(c >= 'A' && c <= 'Z') << address;
}

void ExpectThumbnail(const fs::path& path, int width) {
    const std::string bytes = ReadText(path);
    Texture texture;
    std::string error;
    // ASSERT leaves only this helper, so the calling test goes on.
    ASSERT_TRUE(ImageDecoder::Decode(std::vector<uint8_t>(bytes.begin(), bytes.end()), texture, error))
        << path << ": " << error;
    EXPECT_EQ(texture.width, width);
}

TEST(CatalogBuild, FeedsReadBackWithLinksThatLeadToTheirFiles) {
    Catalogue c;
    const RunResult run = c.Build();
    ASSERT_EQ(run.status, 0) << run.output;

    const CategoryList categories = c.Read<CategoryList>("categories.json");
    ASSERT_EQ(categories.dataList.size(), 3u);
    EXPECT_EQ(categories.dataList[0].title, "Sea");
    EXPECT_EQ(categories.dataList[0].requestUrl, "categories/sea.json");
    EXPECT_EQ(categories.dataList[1].requestUrl, "categories/shapes.json");
    EXPECT_TRUE(categories.dataList[2].bonus);
    EXPECT_EQ(categories.dataList[2].requestUrl, "");

    std::map<std::string, int32_t> idOfMap;  // one id per picture, wherever it is listed
    std::set<int32_t> entryIds;
    // Checks one picture entry from `feed` and records its id. Called for several feeds in turn,
    // it links them through the two containers: sea/calm is new in the Sea list, and when the pack
    // lists it again only the equality of ids is tested.
    auto checkPicture = [&](const std::string& feed, const GameData& e) {
        ExpectLowerCase(e.mapUrl);
        ExpectLowerCase(e.thumbUrl);
        const fs::path map = c.Resolve(feed, e.mapUrl);
        EXPECT_TRUE(fs::is_regular_file(map)) << feed << ": " << e.mapUrl;
        // Drawn for its cell: a grid cell's 456 units, a full-width cell's 720 pixels.
        const bool large = e.itemKind == GameData::ITEM_KIND_FREE_LARGE;
        ExpectThumbnail(c.Resolve(feed, e.thumbUrl), large ? 720 : 456);
        EXPECT_EQ(e.thumbUrl.find("thumbs-large/") != std::string::npos, large) << e.thumbUrl;
        // emplace keeps an existing entry, so `it` holds the id first seen for this file. Only a
        // new file must bring an unused id.
        const auto [it, added] = idOfMap.emplace(map.string(), e.itemID);
        if (added) {
            EXPECT_TRUE(entryIds.insert(e.itemID).second) << "id " << e.itemID << " reused";
        }
        EXPECT_EQ(it->second, e.itemID) << map;
    };

    const GameDataList sea = c.Read<GameDataList>("categories/sea.json");
    ASSERT_EQ(sea.dataList.size(), 3u);
    // The pack comes ahead of its category's pictures, which follow as calm and then wave.
    const GameData& pack = sea.dataList[0];
    EXPECT_EQ(pack.itemKind, GameData::ITEM_KIND_PACK);
    EXPECT_EQ(pack.title, "Coast");
    EXPECT_EQ(pack.subTitle, "2 pictures");
    EXPECT_EQ(pack.description, "Along the shore");
    EXPECT_EQ(pack.childUrl, "../packs/coast.json");
    EXPECT_EQ(pack.imageUrl, "../banners/coast.png");
    ExpectThumbnail(c.Resolve("categories/sea.json", pack.imageUrl), 1000);
    EXPECT_EQ(sea.dataList[1].mapUrl, "../pictures/sea/calm.svg");
    EXPECT_EQ(sea.dataList[1].itemKind, GameData::ITEM_KIND_NEW_ART_MEDIUM);
    EXPECT_EQ(sea.dataList[2].mapUrl, "../pictures/sea/wave.svg");
    EXPECT_EQ(sea.dataList[2].itemKind, GameData::ITEM_KIND_FREE_LARGE);
    for (size_t i = 1; i < 3; ++i) {
        checkPicture("categories/sea.json", sea.dataList[i]);
        EXPECT_EQ(sea.dataList[i].categoryids, std::vector<int32_t>{categories.dataList[0].categoryID});
        EXPECT_EQ(sea.dataList[i].version, 1);
        EXPECT_FALSE(sea.dataList[i].complexArt);
    }
    // The file was Wave.svg in the source: its name is lowered, its bytes are unchanged.
    EXPECT_EQ(ReadText(c.Resolve("categories/sea.json", sea.dataList[2].mapUrl)), ReadText(c.src / "Sea/Wave.svg"));
    const GameDataList shapes = c.Read<GameDataList>("categories/shapes.json");
    ASSERT_EQ(shapes.dataList.size(), 1u);
    EXPECT_EQ(shapes.dataList[0].itemKind, GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM);
    checkPicture("categories/shapes.json", shapes.dataList[0]);

    const GameDataList packList = c.Read<GameDataList>("packs/coast.json");
    ASSERT_EQ(packList.dataList.size(), 2u);
    for (const GameData& e : packList.dataList) checkPicture("packs/coast.json", e);
    EXPECT_EQ(packList.dataList[0].itemID, sea.dataList[1].itemID);
    // By now the set holds the ids of the pictures in both categories and the pack.
    EXPECT_FALSE(entryIds.count(pack.itemID));

    const GameDataList bonus = c.Read<GameDataList>("bonus/gift.json");
    ASSERT_EQ(bonus.dataList.size(), 1u);
    checkPicture("bonus/gift.json", bonus.dataList[0]);

    const PageItemDataList pages = c.Read<PageItemDataList>("top_pages.json");
    ASSERT_EQ(pages.pages.size(), 2u);
    const PageItem& picture = pages.pages[0];
    EXPECT_EQ(picture.ItemKind, PageItem::PAGE_ITEM_KIND_GAME_DATA);
    EXPECT_EQ(picture.ItemID, sea.dataList[1].itemID);
    EXPECT_EQ(picture.MapUrl, "pictures/sea/calm.svg");
    EXPECT_EQ(picture.ThumbUrl, "thumbs/sea/calm.png");
    EXPECT_EQ(picture.Title, "Calm");
    EXPECT_EQ(picture.Action, "PLAY");
    EXPECT_EQ(picture.ActiveFrom, 20260203);  // the daily pictures' span by default
    EXPECT_EQ(picture.ActiveEnd, 20260424);
    EXPECT_GT(picture.Day, 0);
    const PageItem& link = pages.pages[1];
    EXPECT_EQ(link.ItemKind, PageItem::PAGE_ITEM_KIND_OPEN_URL);
    EXPECT_EQ(link.RequestUrl, "https://example.com/news");
    EXPECT_EQ(link.ThumbUrl, "cards/2.png");  // a picture cut to the card's shape
    ExpectThumbnail(c.out / link.ThumbUrl, 780);
    EXPECT_EQ(link.ActiveFrom, 20260101);
    EXPECT_EQ(link.ActiveEnd, 20261231);

    // Compared as whole records, so fields the description leaves out must have their defaults.
    AdConfigs ads;
    ads.listAdConfig.push_back({"admob", 1003, "", ""});
    SampleAdNetwork sample;
    sample.adProvider = "admob";
    sample.fill = false;
    ads.sampleNetworks.push_back(sample);
    EXPECT_EQ(c.Read<AdConfigs>("ad_config.json"), ads);
    EXPECT_EQ(c.Read<AdDisplayConfig>("ad_display.json"), (AdDisplayConfig{false, true}));
}

TEST(CatalogBuild, DailyFeedIsNewestFirstUnderMonthHeaders) {
    Catalogue c;
    ASSERT_EQ(c.Build().status, 0);
    const GameDataList daily = c.Read<GameDataList>("daily.json");
    // 3 February to 24 April 2026: 81 days under three headers.
    ASSERT_EQ(daily.dataList.size(), 84u);
    // Each header stands before its days: April has 24 of them at 1 to 24, March 31 at 26 to 56
    // and February 26 at 58 to 83.
    const std::vector<std::pair<size_t, std::string>> headers{
        {0, "April 2026"}, {25, "March 2026"}, {57, "February 2026"}};
    for (const auto& [at, title] : headers) {
        EXPECT_EQ(daily.dataList[at].itemKind, GameData::ITEM_KIND_MONTH) << at;
        EXPECT_EQ(daily.dataList[at].title, title);
    }
    // Starts above any date, so the first day passes; strictly falling values also rule out a day
    // listed twice.
    int previous = 99999999, month = 0;
    std::set<int32_t> ids;
    for (const GameData& e : daily.dataList) {
        // Ids must differ here from entry to entry, headers included, even where days share a
        // picture.
        EXPECT_TRUE(ids.insert(e.itemID).second) << e.itemID;
        if (e.itemKind == GameData::ITEM_KIND_MONTH) {
            // Months as yyyymm: the header for April 2026 gives 202604, and 20260424 / 100 gives
            // the same.
            month = e.year * 100 + e.month;
            continue;
        }
        const int day = e.year * 10000 + e.month * 100 + e.day;
        EXPECT_LT(day, previous);
        EXPECT_EQ(day / 100, month) << "a day outside its month's header";
        previous = day;
        EXPECT_TRUE(fs::is_regular_file(c.Resolve("daily.json", e.mapUrl))) << e.mapUrl;
        // The one date named under "dates" gets its own picture in place of one from the daily
        // list.
        if (day == 20260314) {
            EXPECT_EQ(e.mapUrl, "pictures/extra/gift.svg");
        }
    }
    EXPECT_EQ(previous, 20260203);
}

// A case-sensitive host serves the tree under the base as it is written: only the scheme and host
// are lowered. The game lowers a category's list address before reading it, so where the base has
// capitals that one stays relative to categories.json.
TEST(CatalogBuild, BaseAddressesKeepTheBasesCaseAndBuildsAreReproducible) {
    struct Case {
        const char* base;
        std::string served, category;  // the base as written into the feeds; the category's list address
    };
    // The first base has capitals in its path, the second in scheme, host and path. The second and
    // third lack the final slash, which the tool adds. Only the third is all lower case, so only
    // there the category address is written in full.
    const Case cases[] = {
        {"https://cdn.example/Shardlume/Cat/", "https://cdn.example/Shardlume/Cat/", "categories/sea.json"},
        {"HTTPS://Cdn.Example.com/Shardlume", "https://cdn.example.com/Shardlume/", "categories/sea.json"},
        {"https://cdn.example/cat", "https://cdn.example/cat/", "https://cdn.example/cat/categories/sea.json"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.base);
        Catalogue c;
        ASSERT_EQ(c.Build(std::string("--base ") + k.base).status, 0);
        CategoryList categories = c.Read<CategoryList>("categories.json");
        EXPECT_EQ(categories.dataList[0].requestUrl, k.category);
        const GameDataList sea = c.Read<GameDataList>("categories/sea.json");
        EXPECT_EQ(sea.dataList[0].childUrl, k.served + "packs/coast.json");
        EXPECT_EQ(sea.dataList[1].mapUrl, k.served + "pictures/sea/calm.svg");

        // Read as the game reads them, fetched from under the base: every address they lead to is a
        // file of the tree, under the base as written.
        const auto expectServed = [&](const std::string& address) {
            // rfind from 0 tests for a prefix. It has to hold before substr strips the base, and a
            // failure leaves only the lambda.
            ASSERT_EQ(address.rfind(k.served, 0), 0u) << address;
            EXPECT_TRUE(fs::is_regular_file(c.out / address.substr(k.served.size()))) << address;
        };
        // Turns the list addresses in place into full ones, as if categories.json had been fetched
        // from the base; the loop below needs them full.
        FeedAddresses::Resolve(categories.dataList, k.served + "categories.json");
        std::vector<std::pair<std::string, std::string>> feeds{{"daily.json", k.served + "daily.json"},
                                                               {"bonus/gift.json", k.served + "bonus/gift.json"},
                                                               {"packs/coast.json", sea.dataList[0].childUrl}};
        for (const Category& category : categories.dataList) {
            if (category.bonus) continue;
            expectServed(category.requestUrl);
            feeds.emplace_back(category.requestUrl.substr(k.served.size()), category.requestUrl);
        }
        for (const auto& [feed, address] : feeds) {
            SCOPED_TRACE(feed);
            GameDataList list = c.Read<GameDataList>(feed);
            FeedAddresses::Resolve(list.dataList, address);
            for (const GameData& e : list.dataList) {
                for (const std::string* a : {&e.thumbUrl, &e.mapUrl, &e.imageUrl, &e.childUrl}) {
                    if (!a->empty()) expectServed(*a);
                }
            }
        }
    }

    // The second half builds one source tree twice into different folders and compares the results
    // byte for byte, which also fails if an output path found its way into a file.
    Catalogue c;
    ASSERT_EQ(c.Build("--base https://cdn.example/Shardlume/Cat/").status, 0);
    const fs::path again = c.folder.path / "again";
    ASSERT_EQ(c.Build("--base https://cdn.example/Shardlume/Cat/", again).status, 0);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(c.out)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(ReadText(entry.path()), ReadText(again / fs::relative(entry.path(), c.out))) << entry.path();
    }
    // The loop above sees only files of the first build; the counts catch extra ones in the
    // second.
    size_t againFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(again)) againFiles += entry.is_regular_file();
    EXPECT_EQ(files, againFiles);
}

// Each case builds a good catalogue, then breaks one source and builds again over it. The second
// run must exit with 1, name the trouble and leave the earlier output as it was.
TEST(CatalogBuild, BrokenSourcesStopTheBuildNamingTheFileAndKeepTheLastCatalogue) {
    struct Case {
        std::string name, file, contents, message;
    };
    const std::string description = DESCRIPTION;
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = description;
        // If `from` is no longer in DESCRIPTION, find gives npos and replace throws, so a stale
        // case cannot pass unnoticed.
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The added pictures are not named in the description: a category takes the files in its
    // folder by itself. The date 20261315 fails by its month, 13. A message is matched as a part
    // of the output, so it can leave out the temporary path.
    const Case cases[] = {
        {"picture that is not SVG", "src/Sea/broken.svg", "<svg><polygon points='0,0 4,0",
         "Sea/broken.svg: the game cannot"},
        {"picture without pieces", "src/shapes/empty.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>",
         "shapes/empty.svg: the game cannot"},
        {"description not JSON", "src/catalogue.json", "{\"buildDate\": ", "catalogue.json: not valid JSON"},
        {"unknown key", "src/catalogue.json", replaced("\"dailyDays\"", "\"colour\": 1, \"dailyDays\""),
         "catalogue.json: unknown key \"colour\""},
        {"missing member", "src/catalogue.json", replaced("\"shapes/dot\"]}]", "\"sea/nope\"]}]"),
         "catalogue.json: \"packs\"[0]: \"pictures\": no picture \"sea/nope\""},
        {"bad date", "src/catalogue.json", replaced("20260315", "20261315"),
         "\"buildDate\": \"20261315\" is not a day"},
        {"bad ad record", "src/catalogue.json", replaced("\"adKind\": 1003", "\"adKind\": \"video\""),
         "\"adConfig\": \"adKind\" must be an integer"},
        {"missing folder", "src/catalogue.json", replaced("\"folder\": \"shapes\"", "\"folder\": \"forms\""),
         "no folder"},
        {"name with a space", "src/Sea/big wave.svg", "<svg/>", "the name \"big wave\" may use only"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Catalogue c;
        ASSERT_EQ(c.Build().status, 0);
        const std::string before = ReadText(c.out / "categories/sea.json");
        c.folder.Write(test.file, test.contents);
        const RunResult run = c.Build();
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(test.message), std::string::npos) << run.output;
        EXPECT_EQ(ReadText(c.out / "categories/sea.json"), before);
        EXPECT_FALSE(fs::exists(c.folder.path / "out.building"));
    }
}

// A picture 100,000 times taller than wide gets a thumbnail within the flat picture's bound, and
// the build says it was drawn smaller.
TEST(CatalogBuild, ATallPictureIsDrawnWithinTheBoundAndSaysSo) {
    Catalogue c;
    // Bounded to 8192 high, the width scales to 1 x 8192 / 100000, about 0.08, and one pixel
    // remains, not the 456 of a usual thumbnail.
    c.folder.Write("src/Sea/tall.svg", "<svg><polygon points='0,0 1,0 0,100000' fill='#3060c0'/></svg>");
    const RunResult run = c.Build();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("warning: " + (c.src / "Sea/tall.svg").string() + " is drawn at 1 x 8192"),
              std::string::npos)
        << run.output;
    ExpectThumbnail(c.out / "thumbs/sea/tall.png", 1);
}

}  // namespace

namespace {

// The contact sheet: a row of cells for each category (its packs' pictures with it), each picture
// once, the bonus lists last, each thumbnail scaled into its cell.
TEST(CatalogSheet, EveryPictureOnceCategoryByCategory) {
    Catalogue c;
    ASSERT_EQ(c.Build().status, 0);
    const fs::path sheet = c.folder.path / "sheet.png";
    const RunResult run =
        RunTool(TOOL, "sheet " + Quote(c.out.string()) + " -o " + Quote(sheet.string()) + " --cell 40 --columns 3");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string bytes = ReadText(sheet);
    Texture image;
    std::string error;
    ASSERT_TRUE(ImageDecoder::Decode(std::vector<uint8_t>(bytes.begin(), bytes.end()), image, error)) << error;
    // Sea: calm and dot (its pack), wave; Shapes: dot again, so nothing; the bonus list: gift.
    EXPECT_EQ(image.width, 4 + 3 * 44);
    // Two rows of 44 pixels, each a cell of 40 and a gap of 4, and 12 more after each of the three
    // lists, the empty Shapes one too: 4 + 88 + 36 = 128.
    EXPECT_EQ(image.height, 4 + 2 * 44 + 3 * 12);
    const auto colour = [&](int x, int y) {
        const uint8_t* p = image.Pixel(x, y);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // A 40 x 30 thumbnail sits in the middle of its 40-pixel cell; its upper left half is the fill.
    EXPECT_EQ(colour(4 + 6, 4 + 5 + 4), (std::array<int, 3>{0x80, 0xa0, 0xe0})) << "sea/calm first";
    EXPECT_EQ(colour(4 + 44 + 6, 4 + 5 + 4), (std::array<int, 3>{0xe0, 0x40, 0x40})) << "shapes/dot of the pack";
    // Above gift lie the Sea row and two bands of 12, so the sample is at y = 4 + 44 + 12 + 12 + 5
    // + 4 = 81.
    EXPECT_EQ(colour(4 + 6, 4 + 44 + 12 + 12 + 5 + 4), (std::array<int, 3>{0x40, 0xe0, 0x40})) << "extra/gift";

    // Status 2 is for a command line without its output file, 1 for a catalogue folder that is not
    // there.
    EXPECT_EQ(RunTool(TOOL, "sheet " + Quote(c.out.string())).status, 2);
    const RunResult missing = RunTool(TOOL, "sheet " + Quote((c.folder.path / "none").string()) + " -o x.png");
    EXPECT_EQ(missing.status, 1) << missing.output;
}

}  // namespace
