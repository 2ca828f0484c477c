#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "calendar.h"
#include "catalogue/records.h"
#include "description_reader.h"

namespace CatalogueBuild {

struct Picture {
    std::string key;  // "folder/name", lower case
    std::filesystem::path source;
    int32_t id = 0;
    size_t pieces = 0;
    std::string svgPath, thumbPath;  // under the catalogue's root
    std::string largeThumbPath;      // written once a full-width cell shows the picture
    std::vector<int32_t> categoryids;
};

// The catalogue of a source folder (catalogue.json and folders of pictures) written into `out`. The
// pictures and their entries are in catalogue_builder.cpp, the description's categories and packs
// in description_sections.cpp, the feeds in feed_writing.cpp.
class Builder {
public:
    Builder(std::filesystem::path source, std::filesystem::path out, std::string base);

    // Throws BuildError, naming the file at fault, for anything the game could not take.
    void Run();

private:
    std::filesystem::path source_, out_;
    std::string base_, where_;
    std::map<std::string, Picture> pictures_;
    std::map<int32_t, std::string> ids_;  // what each id stands for, to keep them unique

    struct PackInfo {
        std::string name, category, title, subTitle, description, banner;
        int position = 0;
        std::vector<std::string> members;
        int32_t id = 0;
    };
    std::vector<PackInfo> packs_;
    struct CategoryInfo {
        Category record;
        std::string folder;
        std::vector<GameData> list;
    };
    std::vector<CategoryInfo> categories_;

    // The address of `path` (under the root) as the feed at `feed` (under the root) sees it.
    std::string Address(const std::string& feed, const std::string& path) const;
    // The game lowers a category's list address as categories.json wrote it, before reading it
    // against that feed's own address: where the base has capitals the list address stays relative
    // (categories.json must then be served from the base as well).
    std::string CategoryListAddress(const std::string& path) const;
    void Claim(int32_t id, const std::string& what);
    Picture& Find(const std::string& reference, const std::string& where);
    // Every SVG of every folder: checked with the game's import, copied, drawn as a thumbnail.
    void LoadPictures();
    // A picture's entry in a list held by the feed at `feed`.
    GameData Entry(const Picture& picture, const std::string& feed, int kind) const;
    // The thumbnail a full-width cell shows, drawn on first need.
    void DrawLargeThumbnail(Picture& picture);

    void ReadCategories(const Json& list);
    void ReadPacks(const Json& list);

    std::string PackFeed(const PackInfo& pack) const { return "packs/" + pack.name + ".json"; }
    std::string BannerPath(const PackInfo& pack) const { return "banners/" + pack.name + ".png"; }
    void WritePackFiles(const PackInfo& pack);
    void WriteCategories();
    // Newest first, each month under its header: the menu drops the days still to come and takes
    // the first picture left as today's.
    void WriteDaily(const Json& value, const Day& today, int past, int span);
    // Each card but a picture's has a picture of its own, cut to the card's shape (a picture's card
    // shows that picture's thumbnail, which its cache file shares with the picture's cells).
    void WriteTopPages(const Json& list, const Day& today, int past, int span);
    // Served at bonus/NAME.json, where a bonus link's name leads.
    void WriteBonus(const Json& value);
    template <typename Record>
    Record ReadRecord(const Json& value, const std::string& key);
    void WriteAds(const Json& config, const Json& display);
};

}  // namespace CatalogueBuild
