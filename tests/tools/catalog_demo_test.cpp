#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "catalogue/records.h"
#include "platform/image/image_decoder.h"
#include "vector_import/mesh/runtime_import.h"

namespace fs = std::filesystem;

namespace {

const fs::path ROOT = fs::path(SHARDLUME_SOURCE_DIR) / "assets/catalogue";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The committed catalogue as the game meets it: from the category feed down, every address
// resolved from the feed that holds it.
class DemoCatalogue : public ::testing::Test {
protected:
    std::map<fs::path, int32_t> pictures;  // SVG file -> id
    std::set<fs::path> thumbnails;

    fs::path Resolve(const fs::path& feed, const std::string& address) {
        for (char c : address) EXPECT_FALSE(c >= 'A' && c <= 'Z') << address;
        return (feed.parent_path() / address).lexically_normal();
    }
    void Picture(const fs::path& feed, const std::string& map, const std::string& thumb, int32_t id) {
        const fs::path svg = Resolve(feed, map);
        const auto [it, added] = pictures.emplace(svg, id);
        EXPECT_EQ(it->second, id) << svg << " listed under two ids";
        thumbnails.insert(Resolve(feed, thumb));
    }
    template <typename Record>
    Record Read(const fs::path& feed) {
        return FromJson<Record>(ReadText(feed));
    }
    void List(const fs::path& feed) {
        for (const GameData& e : Read<GameDataList>(feed).dataList) {
            if (e.itemKind == GameData::ITEM_KIND_PACK) {
                thumbnails.insert(Resolve(feed, e.imageUrl));
                List(Resolve(feed, e.childUrl));
            } else if (e.itemKind != GameData::ITEM_KIND_MONTH) {
                Picture(feed, e.mapUrl, e.thumbUrl, e.itemID);
            }
        }
    }
};

TEST_F(DemoCatalogue, EveryPictureOfEveryFeedImportsAndEveryThumbnailDecodes) {
    const fs::path categories = ROOT / "categories.json";
    const CategoryList list = Read<CategoryList>(categories);
    int shown = 0;
    for (const Category& category : list.dataList) {
        if (category.bonus) continue;
        ++shown;
        List(Resolve(categories, category.requestUrl));
    }
    EXPECT_GE(shown, 6);
    const size_t inCategories = pictures.size();
    EXPECT_GE(inCategories, 60u);

    const GameDataList daily = Read<GameDataList>(ROOT / "daily.json");
    size_t headers = 0, days = 0;
    for (const GameData& e : daily.dataList) (e.itemKind == GameData::ITEM_KIND_MONTH ? headers : days)++;
    EXPECT_EQ(days, 731u);  // a year either side of the build date
    EXPECT_EQ(headers, 25u);
    for (const GameData& e : daily.dataList) {
        if (e.itemKind != GameData::ITEM_KIND_MONTH) thumbnails.insert(Resolve(ROOT / "daily.json", e.thumbUrl));
    }
    const PageItemDataList pages = Read<PageItemDataList>(ROOT / "top_pages.json");
    EXPECT_EQ(pages.pages.size(), 5u);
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
    FromJson<AdConfigs>(ReadText(ROOT / "ad_config.json"));
    FromJson<AdDisplayConfig>(ReadText(ROOT / "ad_display.json"));

    size_t atLimit = 0;
    for (const auto& [svg, id] : pictures) {
        SCOPED_TRACE(svg.string());
        std::shared_ptr<Meshform::Mesh> mesh;
        std::optional<std::vector<MeshObject>> pieces;
        RuntimeImport::CreateMesh(ReadText(svg), mesh, pieces);
        ASSERT_TRUE(pieces.has_value());
        EXPECT_GE(pieces->size(), 300u);
        EXPECT_LE(pieces->size(), 21844u);
        atLimit += pieces->size() == 21844;
    }
    EXPECT_GE(atLimit, 1u);
    EXPECT_GE(thumbnails.size(), pictures.size());
    for (const fs::path& thumb : thumbnails) {
        const std::string bytes = ReadText(thumb);
        Texture texture;
        std::string error;
        EXPECT_TRUE(ImageDecoder::Decode(std::vector<uint8_t>(bytes.begin(), bytes.end()), texture, error))
            << thumb << ": " << error;
    }
}

}  // namespace
