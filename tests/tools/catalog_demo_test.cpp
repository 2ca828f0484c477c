/*
 * Checks the committed catalogue against its own feeds, its scenes and the tool that builds it.
 * The fixture reads feeds into records, resolves their addresses to files and collects the
 * pictures and thumbnails it meets; the first test fills those collections and then imports or
 * decodes each file in them. The other fixture tests read single feeds for row layout, banners and
 * daily repeats. The last two tests do without the fixture: one compares the scenes' art with the
 * lock file and CREDITS, the other rebuilds a sample with the tool. gtest makes a new fixture for
 * each test, so nothing collected carries over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "catalogue/records.h"
#include "platform/image/image_decoder.h"
#include "run_tool.h"
#include "temp_folder.h"
#include "vector_import/mesh/runtime_import.h"

namespace fs = std::filesystem;

namespace {

const fs::path ROOT = fs::path(SHARDLUME_SOURCE_DIR) / "assets/catalogue";
const fs::path SCENES = fs::path(SHARDLUME_SOURCE_DIR) / "assets/catalogue-src/scenes";
const fs::path ART = SHARDLUME_ART_DIR;

// A missing file is reported here and then reads as empty text. The check does not stop the test,
// as ASSERT macros need a function that returns void.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Texture Decode(const fs::path& png) {
    const std::string bytes = ReadText(png);
    Texture texture;
    std::string error;
    EXPECT_TRUE(ImageDecoder::Decode(std::vector<uint8_t>(bytes.begin(), bytes.end()), texture, error))
        << png << ": " << error;
    return texture;
}

// The scene a picture of the catalogue was made from ("pictures/F/N.svg" from "scenes/F/N.json").
nlohmann::json SceneOf(const fs::path& svg) {
    // Only the last folder name and the file's stem are used, so the rest of the picture's path
    // does not matter. Text that is not JSON gives a discarded value rather than an exception at
    // the parse.
    const fs::path scene = SCENES / svg.parent_path().filename() / (svg.stem().string() + ".json");
    return nlohmann::json::parse(ReadText(scene), nullptr, false);
}

// A pack is not counted as large here, although it also fills a row; the row test adds it on its
// own.
bool IsLarge(int kind) {
    return kind == GameData::ITEM_KIND_FREE_LARGE || kind == GameData::ITEM_KIND_VIDEO_REWARD_LARGE ||
           kind == GameData::ITEM_KIND_NEW_ART_LARGE || kind == GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE;
}

// The committed catalogue as the game meets it: from the category feed down, every address
// resolved from the feed that holds it.
class DemoCatalogue : public ::testing::Test {
protected:
    std::map<fs::path, int32_t> pictures;  // SVG file -> id
    // Holds more than the pictures' own thumbnails: pack images and daily thumbnails are added
    // too, without an entry in thumbnailWidths.
    std::set<fs::path> thumbnails;
    std::map<fs::path, int> thumbnailWidths;  // what each cell's kind shows it at

    fs::path Resolve(const fs::path& feed, const std::string& address) {
        for (char c : address) EXPECT_FALSE(c >= 'A' && c <= 'Z') << address;
        // Folding the ".." parts gives one key per file whichever feed names it:
        // "../pictures/a/b.svg" in bonus/x.json and "pictures/a/b.svg" in a feed at the root end
        // as the same path. This works on the text alone and does not ask whether the file exists.
        return (feed.parent_path() / address).lexically_normal();
    }
    void Picture(const fs::path& feed, const std::string& map, const std::string& thumb, int32_t id, int kind = 0) {
        const fs::path svg = Resolve(feed, map);
        // emplace keeps the first id when the file is already known, so a picture may appear in
        // several feeds as long as its id is the same in each.
        const auto [it, added] = pictures.emplace(svg, id);
        EXPECT_EQ(it->second, id) << svg << " listed under two ids";
        thumbnails.insert(Resolve(feed, thumb));
        // A thumbnail listed more than once keeps the width of its last listing.
        thumbnailWidths[Resolve(feed, thumb)] = IsLarge(kind) ? 720 : 456;
    }
    template <typename Record>
    Record Read(const fs::path& feed) {
        return FromJson<Record>(ReadText(feed));
    }
    // Walks a feed and, through its packs, the feeds below it. Each child feed becomes the base
    // for its own addresses. Month headers are passed over. Visited feeds are not remembered, so a
    // pack must not lead back to a feed above it.
    void List(const fs::path& feed) {
        for (const GameData& e : Read<GameDataList>(feed).dataList) {
            if (e.itemKind == GameData::ITEM_KIND_PACK) {
                thumbnails.insert(Resolve(feed, e.imageUrl));
                List(Resolve(feed, e.childUrl));
            } else if (e.itemKind != GameData::ITEM_KIND_MONTH) {
                Picture(feed, e.mapUrl, e.thumbUrl, e.itemID, e.itemKind);
            }
        }
    }
};

TEST_F(DemoCatalogue, EveryPictureOfEveryFeedImportsAndEveryThumbnailDecodes) {
    const fs::path categories = ROOT / "categories.json";
    const CategoryList list = Read<CategoryList>(categories);
    int shown = 0;
    for (const Category& category : list.dataList) {
        // Bonus categories are not followed from here; the lists in the bonus folder are read
        // directly further down.
        if (category.bonus) continue;
        ++shown;
        List(Resolve(categories, category.requestUrl));
    }
    EXPECT_GE(shown, 8);
    // Taken before the top pages and bonus lists add to the map, so the minimum of 240 applies to
    // the categories alone. The map counts a picture listed in two categories once.
    const size_t inCategories = pictures.size();
    EXPECT_GE(inCategories, 240u);

    const GameDataList daily = Read<GameDataList>(ROOT / "daily.json");
    size_t headers = 0, days = 0;
    // The conditional picks which of the two counters is incremented.
    for (const GameData& e : daily.dataList) (e.itemKind == GameData::ITEM_KIND_MONTH ? headers : days)++;
    EXPECT_EQ(days, 762u);  // a month before the build date, two years after
    // A month before 25 December 2026 falls in November, and from there to December 2028 there are
    // 2 + 12 + 12 = 26 months, with one header each.
    EXPECT_EQ(headers, 26u);
    for (const GameData& e : daily.dataList) {
        // No width is recorded for these, so unless another feed lists the same thumbnail, the
        // last loop checks only that it decodes and keeps within the area limit.
        if (e.itemKind != GameData::ITEM_KIND_MONTH) thumbnails.insert(Resolve(ROOT / "daily.json", e.thumbUrl));
    }
    const PageItemDataList pages = Read<PageItemDataList>(ROOT / "top_pages.json");
    EXPECT_GE(pages.pages.size(), 5u);
    std::set<int> kinds;
    for (const PageItem& page : pages.pages) {
        kinds.insert(page.ItemKind);
        if (page.ItemKind == PageItem::PAGE_ITEM_KIND_GAME_DATA) {
            Picture(ROOT / "top_pages.json", page.MapUrl, page.ThumbUrl, page.ItemID);
        }
    }
    EXPECT_TRUE(kinds.count(PageItem::PAGE_ITEM_KIND_GAME_DATA) && kinds.count(PageItem::PAGE_ITEM_KIND_OPEN_URL));
    size_t bonusLists = 0;
    for (const auto& entry : fs::directory_iterator(ROOT / "bonus")) {
        ++bonusLists;
        List(entry.path());
    }
    EXPECT_GE(bonusLists, 1u);
    // The records are dropped: these two calls only put the files through the reader, and no field
    // is checked.
    FromJson<AdConfigs>(ReadText(ROOT / "ad_config.json"));
    FromJson<AdDisplayConfig>(ReadText(ROOT / "ad_display.json"));

    // Every picture has the pieces its scene asks for, within the import's vertex limit; most are
    // solved in a minute or two.
    size_t atLimit = 0, usual = 0;
    for (const auto& [svg, id] : pictures) {
        SCOPED_TRACE(svg.string());
        std::shared_ptr<Meshform::Mesh> mesh;
        std::optional<std::vector<MeshObject>> pieces;
        RuntimeImport::CreateMesh(ReadText(svg), mesh, pieces);
        // A failure here ends the whole test, not just this picture, because the lines below
        // dereference the optional.
        ASSERT_TRUE(pieces.has_value());
        // The default of 0 makes a scene without "pieces" fail, as no picture here may have fewer
        // than 300.
        EXPECT_EQ(pieces->size(), SceneOf(svg).value("pieces", 0u));
        EXPECT_GE(pieces->size(), 300u);
        EXPECT_LE(mesh->vertices.size(), 65534u);
        // Each comparison adds 0 or 1 to its count. 21844 is the largest number of pieces that
        // compose accepts.
        atLimit += pieces->size() == 21844;
        usual += pieces->size() >= 800 && pieces->size() <= 4000;
    }
    EXPECT_GE(atLimit, 1u);
    // At least three quarters, written without a division that would round: 240 pictures need 180
    // in the usual range.
    EXPECT_GE(usual * 4, pictures.size() * 3);
    EXPECT_GE(thumbnails.size(), pictures.size());
    // Thumbnails are drawn at the size their cell shows them, never stretched up.
    for (const fs::path& thumb : thumbnails) {
        SCOPED_TRACE(thumb.string());
        const Texture texture = Decode(thumb);
        // Asking count first matters, since operator[] on a missing key would insert a width of 0
        // and compare against it.
        if (thumbnailWidths.count(thumb)) EXPECT_EQ(texture.width, thumbnailWidths[thumb]);
        // The product is taken in 64 bits. The limit is 524288 pixels, so a thumbnail 720 wide may
        // be up to 728 high.
        EXPECT_LE(int64_t{texture.width} * texture.height, 1024 * 512);
    }
}

// A full-width cell (a large picture, a pack) ends a row; the grid cells between two of them fill
// whole rows of two (a phone) and of three (a tablet).
TEST_F(DemoCatalogue, NoCategoryLeavesARowHalfEmpty) {
    const CategoryList list = Read<CategoryList>(ROOT / "categories.json");
    for (const Category& category : list.dataList) {
        if (category.bonus) continue;
        SCOPED_TRACE(category.title);
        const GameDataList cells = Read<GameDataList>(Resolve(ROOT / "categories.json", category.requestUrl));
        int run = 0, large = 0;
        for (const GameData& e : cells.dataList) {
            const bool full = IsLarge(e.itemKind) || e.itemKind == GameData::ITEM_KIND_PACK;
            if (full) {
                // Six is the smallest number that both two and three divide: six cells make three
                // rows on a phone or two on a tablet, while four would leave one alone in a
                // tablet's second row. A run of 0 passes, so full-width cells may follow each
                // other.
                EXPECT_EQ(run % 6, 0) << "before cell " << e.itemID;
                run = 0;
                ++large;
            } else {
                ++run;
            }
        }
        // The last run has no full-width cell after it to trigger the check in the loop.
        EXPECT_EQ(run % 6, 0) << "at the end";
        EXPECT_GE(large, 2) << "the kinds are mixed";
    }
}

// Each card of the carousel shows a picture of its own, cut to the card's shape where it is no
// picture's thumbnail.
TEST_F(DemoCatalogue, EveryTopPageHasABannerOfItsOwn) {
    const PageItemDataList pages = Read<PageItemDataList>(ROOT / "top_pages.json");
    std::set<std::string> addresses, images;
    for (const PageItem& page : pages.pages) {
        SCOPED_TRACE(page.Title);
        ASSERT_FALSE(page.ThumbUrl.empty());
        EXPECT_TRUE(addresses.insert(page.ThumbUrl).second) << page.ThumbUrl;
        const fs::path file = Resolve(ROOT / "top_pages.json", page.ThumbUrl);
        // Comparing the bytes catches a copy of one image stored under a second name, which the
        // address check above would let through.
        EXPECT_TRUE(images.insert(ReadText(file)).second) << "the same image as another card";
        const Texture texture = Decode(file);
        if (page.ItemKind != PageItem::PAGE_ITEM_KIND_GAME_DATA) {
            EXPECT_EQ(texture.width, 780);
            EXPECT_EQ(texture.height, 400);
        }
    }
}

// Two years of daily pictures from Christmas 2026, none shown again within 60 days.
TEST_F(DemoCatalogue, NoDailyPictureComesBackWithinSixtyDays) {
    // Year, month and day packed into one number sort by date, so walking the map gives the days
    // in order: 2026, 12 and 25 become 20261225. Two entries for one day leave only the later one.
    std::map<int, std::string> byDay;  // yyyyMMdd -> picture
    for (const GameData& e : Read<GameDataList>(ROOT / "daily.json").dataList)
        if (e.itemKind != GameData::ITEM_KIND_MONTH) byDay[e.year * 10000 + e.month * 100 + e.day] = e.mapUrl;
    ASSERT_FALSE(byDay.empty());
    EXPECT_LE(byDay.begin()->first, 20261225);
    EXPECT_GE(byDay.rbegin()->first, 20281224);
    std::vector<std::string> order;
    for (const auto& [day, picture] : byDay) order.push_back(picture);
    for (size_t i = 0; i < order.size(); ++i) {
        // Each entry is compared with the next 60, so the earliest place a picture may return is i
        // + 61. The distance is counted in entries, which equals days as long as the feed skips no
        // date.
        for (size_t j = i + 1; j < order.size() && j <= i + 60; ++j)
            EXPECT_NE(order[i], order[j]) << "days " << i << " and " << j << " of the feed";
    }
}

// CREDITS names every art package the scenes use, at its pinned version, with its licence as the
// lock file records it.
TEST(DemoCatalogueSources, CreditsListEveryPackageWithItsLicence) {
    const std::string credits = ReadText(fs::path(SHARDLUME_SOURCE_DIR) / "CREDITS");
    const auto lock = nlohmann::json::parse(
        ReadText(fs::path(SHARDLUME_SOURCE_DIR) / "tools/shardlume_catalog/art/package-lock.json"), nullptr, false);
    ASSERT_TRUE(lock.is_object());
    std::set<std::string> used;
    for (const auto& folder : fs::directory_iterator(SCENES))
        for (const auto& scene : fs::directory_iterator(folder.path())) {
            const nlohmann::json parsed = nlohmann::json::parse(ReadText(scene.path()));
            // On a const json value, operator[] needs the key to be present, so each scene must
            // have "subjects" and each subject "art".
            for (const auto& subject : parsed["subjects"]) {
                const std::string art = subject["art"];
                used.insert(art.starts_with("twemoji:") ? "@twemoji/svg" : "@iconify-json/fluent-emoji-flat");
            }
        }
    EXPECT_EQ(used.size(), 2u);
    for (const auto& [path, entry] : lock["packages"].items()) {
        // The empty key in a package lock stands for the project itself, which needs no credit.
        if (path.empty()) continue;
        // The text after the last "node_modules/", 13 characters long, is the package name:
        // "node_modules/@twemoji/svg" gives "@twemoji/svg". Using the last one also handles a
        // package nested inside another.
        const std::string name = path.substr(path.rfind("node_modules/") + 13);
        SCOPED_TRACE(name);
        // Whatever is left in the set after the loop is used by a scene but absent from the lock.
        // Erasing a name that is not there does nothing, so a locked package that no scene uses
        // still needs its credit.
        used.erase(name);
        const std::string line = name + " " + entry.value("version", "");
        const size_t at = credits.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        // For the last paragraph find returns npos; the length is then larger than what remains,
        // and substr stops at the end of the text.
        const std::string paragraph = credits.substr(at, credits.find("\n\n", at) - at);
        EXPECT_NE(paragraph.find("Licence: " + entry.value("license", "?")), std::string::npos) << paragraph;
    }
    // The message is built only when the check fails, so begin() is read only from a set that has
    // an element.
    EXPECT_TRUE(used.empty()) << *used.begin() << " is used but not pinned";
}

// The committed pictures and thumbnails are what the tools make of the scenes and the pinned
// art: a sample of the pictures, composed and built again, comes out byte for byte the same.
TEST(DemoCatalogueSources, ASampleRebuildsByteForByte) {
    if (!fs::is_directory(ART / "node_modules"))
        GTEST_SKIP() << ART << ": the art packages are not installed (./x test installs them)";
    TempFolder work;
    std::vector<fs::path> sample;
    size_t n = 0;
    for (const auto& folder : fs::directory_iterator(SCENES))
        for (const auto& scene : fs::directory_iterator(folder.path()))
            if (n++ % 9 == 0) sample.push_back(scene.path());
    ASSERT_GE(sample.size(), 20u);
    nlohmann::json categories = nlohmann::json::array();
    std::set<std::string> folders;
    for (const fs::path& scene : sample) {
        const std::string folder = scene.parent_path().filename().string(), name = scene.stem().string();
        SCOPED_TRACE(folder + "/" + name);
        const fs::path svg = work.path / "src" / folder / (name + ".svg");
        fs::create_directories(svg.parent_path());
        const RunResult run =
            RunTool(SHARDLUME_CATALOG_PATH, "compose " + Quote(scene.string()) + " -o " + Quote(svg.string()) +
                                                " --art " + Quote(ART.string()));
        ASSERT_EQ(run.status, 0) << run.output;
        // A plain comparison inside EXPECT_TRUE keeps two whole SVG texts out of the failure
        // message, where EXPECT_EQ would print them.
        EXPECT_TRUE(ReadText(svg) == ReadText(ROOT / "pictures" / folder / (name + ".svg"))) << "the picture differs";
        // insert reports true only for a folder's first scene, so each folder becomes one
        // category. The folder name serves as the title because only thumbnails are compared after
        // the build.
        if (folders.insert(folder).second) categories.push_back({{"folder", folder}, {"title", folder}});
    }
    // Written once the loop has put the composed pictures into "src", as the build command takes
    // that folder as its input.
    work.Write("src/catalogue.json", nlohmann::json{{"buildDate", "20261225"}, {"categories", categories}}.dump());
    const RunResult build = RunTool(SHARDLUME_CATALOG_PATH, "build " + Quote((work.path / "src").string()) + " -o " +
                                                                Quote((work.path / "out").string()));
    ASSERT_EQ(build.status, 0) << build.output;
    for (const fs::path& scene : sample) {
        // A relative path, so that the same value finds the thumbnail both in the new output and
        // in the committed catalogue.
        const fs::path thumb = fs::path("thumbs") / scene.parent_path().filename() / (scene.stem().string() + ".png");
        EXPECT_TRUE(ReadText(work.path / "out" / thumb) == ReadText(ROOT / thumb)) << thumb << " differs";
    }
}

}  // namespace
