#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "catalogue/records.h"
#include "commands.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/image/png_encoder.h"
#include "vector_import/mesh/flat_renderer.h"
#include "vector_import/reader/global_settings.h"
#include "vector_import/reader/meshform_importer.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* DESCRIPTION = "catalogue.json";
constexpr int THUMB_WIDTH = 384;
constexpr int BANNER_WIDTH = 720;
constexpr int BANNER_HEIGHT = 360;
constexpr size_t COMPLEX_ART_PIECES = 5000;

// A message for the picture maker, naming the file at fault.
class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string ReadFile(const fs::path& path) {
    try {
        return FileSystem::ReadAllText(path.string());
    } catch (const FileError& e) {
        throw BuildError(path.string() + ": cannot be read (" + e.what() + ")");
    }
}

// A picture far taller than wide is drawn narrower than asked; the maker should know.
void WarnIfReduced(const fs::path& source, const Meshform::RgbaImage& image) {
    if (!image.reduced) return;
    std::fprintf(
        stderr,
        "shardlume-catalog: warning: %s is drawn at %d x %d: the flat picture's longer side is at most %d pixels\n",
        source.string().c_str(), image.width, image.height, Meshform::MAX_FLAT_SIDE);
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw BuildError(path.string() + ": cannot be written");
}

// Addresses are lower case end to end (the menu lowers category addresses before asking), so the
// names that make them must be plain.
std::string PlainName(const std::string& name, const std::string& where) {
    std::string lower;
    for (char c : name) {
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == '-' || l == '_')) {
            throw BuildError(where + ": the name \"" + name + "\" may use only letters, digits, '-' and '_'");
        }
        lower += l;
    }
    if (lower.empty()) throw BuildError(where + ": an empty name");
    return lower;
}

// Stable ids: a picture keeps its id (and players their progress) when others are added or moved.
int32_t StableId(const std::string& key) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : key) hash = (hash ^ c) * 16777619u;
    return static_cast<int32_t>(hash % 1000000000u) + 1;
}

// The description's objects: every key must be known, so that a misspelt key is not silently lost.
class Reader {
public:
    Reader(const Json& object, std::string where) : object_(object), where_(std::move(where)) {
        if (!object_.is_object()) throw BuildError(where_ + ": must be an object");
    }
    ~Reader() noexcept(false) {
        if (std::uncaught_exceptions() > 0) return;
        for (const auto& [key, value] : object_.items()) {
            if (!used_.count(key)) throw BuildError(where_ + ": unknown key \"" + key + "\"");
        }
    }
    bool Has(const std::string& key) const { return object_.contains(key); }
    std::string Text(const std::string& key, const std::string& otherwise = "") {
        used_.insert(key);
        if (!object_.contains(key)) return otherwise;
        if (!object_[key].is_string()) throw BuildError(where_ + ": \"" + key + "\" must be a string");
        return object_[key].get<std::string>();
    }
    bool Flag(const std::string& key) {
        used_.insert(key);
        if (!object_.contains(key)) return false;
        if (!object_[key].is_boolean()) throw BuildError(where_ + ": \"" + key + "\" must be true or false");
        return object_[key].get<bool>();
    }
    int Number(const std::string& key, int otherwise) {
        used_.insert(key);
        if (!object_.contains(key)) return otherwise;
        if (!object_[key].is_number_integer()) throw BuildError(where_ + ": \"" + key + "\" must be an integer");
        return object_[key].get<int>();
    }
    std::vector<std::string> Texts(const std::string& key) {
        used_.insert(key);
        std::vector<std::string> result;
        if (!object_.contains(key)) return result;
        if (!object_[key].is_array()) throw BuildError(where_ + ": \"" + key + "\" must be a list of names");
        for (const Json& v : object_[key]) {
            if (!v.is_string()) throw BuildError(where_ + ": \"" + key + "\" must be a list of names");
            result.push_back(v.get<std::string>());
        }
        return result;
    }
    const Json& Value(const std::string& key) {
        used_.insert(key);
        static const Json none;
        return object_.contains(key) ? object_[key] : none;
    }
    const std::string& Where() const { return where_; }

private:
    Json object_;
    std::string where_;
    std::set<std::string> used_;
};

struct Day {
    int year, month, day;
    int Number() const { return year * 10000 + month * 100 + day; }
};

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysIn(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}
Day Next(Day d) {
    if (++d.day > DaysIn(d.year, d.month)) {
        d.day = 1;
        if (++d.month > 12) d.month = 1, ++d.year;
    }
    return d;
}
// `days` days earlier (later when negative).
Day Back(Day d, int days) {
    for (; days < 0; ++days) d = Next(d);
    for (; days > 0; --days) {
        if (--d.day < 1) {
            if (--d.month < 1) d.month = 12, --d.year;
            d.day = DaysIn(d.year, d.month);
        }
    }
    return d;
}
Day ParseDay(const std::string& text, const std::string& where) {
    int y = 0, m = 0, d = 0;
    if (text.size() != 8 || std::sscanf(text.c_str(), "%4d%2d%2d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 ||
        d > DaysIn(y, m) || y < 1970) {
        throw BuildError(where + ": \"" + text + "\" is not a day in the form yyyyMMdd");
    }
    return {y, m, d};
}

const char* MONTHS[] = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};

struct Picture {
    std::string key;  // "folder/name", lower case
    fs::path source;
    int32_t id = 0;
    size_t pieces = 0;
    std::string svgPath, thumbPath;  // under the catalogue's root
    std::vector<int32_t> categoryids;
};

class Builder {
public:
    Builder(fs::path source, fs::path out, std::string base)
        : source_(std::move(source)), out_(std::move(out)), base_(std::move(base)) {
        if (!base_.empty() && base_.back() != '/') base_ += '/';
        for (char& c : base_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }

    void Run() {
        const fs::path descriptionPath = source_ / DESCRIPTION;
        if (!fs::is_regular_file(descriptionPath)) throw BuildError(descriptionPath.string() + ": missing");
        Json description;
        try {
            description = Json::parse(ReadFile(descriptionPath));
        } catch (const Json::parse_error& e) {
            throw BuildError(descriptionPath.string() + ": not valid JSON: " + e.what());
        }
        where_ = descriptionPath.string();
        LoadPictures();
        Reader root(description, where_);
        const Day today = ParseDay(root.Text("buildDate"), where_ + ": \"buildDate\"");
        const int span = root.Number("dailyDays", 365);

        ReadCategories(root.Value("categories"));
        ReadPacks(root.Value("packs"));
        WriteCategories();
        WriteDaily(root.Value("daily"), today, span);
        WriteTopPages(root.Value("topPages"), today, span);
        WriteBonus(root.Value("bonus"));
        WriteAds(root.Value("adConfig"), root.Value("adDisplay"));
    }

private:
    fs::path source_, out_;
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
    std::string Address(const std::string& feed, const std::string& path) const {
        if (!base_.empty()) return base_ + path;
        const size_t depth = std::count(feed.begin(), feed.end(), '/');
        std::string relative;
        for (size_t i = 0; i < depth; ++i) relative += "../";
        return relative + path;
    }

    void Claim(int32_t id, const std::string& what) {
        const auto [it, added] = ids_.emplace(id, what);
        if (!added && it->second != what) {
            throw BuildError(where_ + ": " + what + " and " + it->second + " get the same id " + std::to_string(id) +
                             "; rename one of them");
        }
    }

    Picture& Find(const std::string& reference, const std::string& where) {
        std::string key = reference;
        for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const auto it = pictures_.find(key);
        if (it == pictures_.end()) {
            throw BuildError(where + ": no picture \"" + reference +
                             "\" (pictures are named folder/name, without .svg)");
        }
        return it->second;
    }

    // Every SVG of every folder: checked with the game's import, copied, drawn as a thumbnail.
    void LoadPictures() {
        std::vector<fs::path> folders;
        for (const auto& entry : fs::directory_iterator(source_)) {
            if (entry.is_directory()) folders.push_back(entry.path());
        }
        std::sort(folders.begin(), folders.end());
        auto settings = std::make_shared<Meshform::GlobalSettings>();
        settings->levelOfLog = Meshform::LogLevel::ERRORS;
        Meshform::GlobalSettings::current = settings;
        for (const fs::path& folder : folders) {
            const std::string folderName = PlainName(folder.filename().string(), folder.string());
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files) {
                Picture picture;
                picture.key = folderName + "/" + PlainName(file.stem().string(), file.string());
                picture.source = file;
                if (pictures_.count(picture.key)) {
                    throw BuildError(file.string() + ": another picture has the same lower-case name " + picture.key);
                }
                picture.id = StableId("picture/" + picture.key);
                Claim(picture.id, "picture " + picture.key);
                picture.svgPath = "pictures/" + picture.key + ".svg";
                picture.thumbPath = "thumbs/" + picture.key + ".png";
                const std::string svg = ReadFile(file);
                std::vector<MeshObject> pieces;
                std::shared_ptr<Meshform::Mesh> mesh;
                Import(svg, file, mesh, pieces);
                picture.pieces = pieces.size();
                WriteFile(out_ / picture.svgPath, svg);
                const Meshform::RgbaImage thumb = Meshform::RenderPiecesFlat(pieces, mesh->bounds, THUMB_WIDTH);
                WarnIfReduced(file, thumb);
                WritePng(out_ / picture.thumbPath, thumb);
                pictures_.emplace(picture.key, std::move(picture));
            }
        }
        if (pictures_.empty()) throw BuildError(source_.string() + ": no pictures (folders of .svg files)");
    }

    static void Import(const std::string& svg, const fs::path& file, std::shared_ptr<Meshform::Mesh>& mesh,
                       std::vector<MeshObject>& pieces) {
        std::string reason;
        Log::Sink previous = Log::SetSink([&](Log::Severity severity, std::string_view message) {
            if (severity == Log::Severity::Error && reason.empty()) reason = message;
        });
        try {
            Meshform::MeshformImporter importer(svg, file.string());
            importer.Import();
            std::optional<std::vector<MeshObject>> built;
            const bool ok = importer.Build(mesh, built);
            Log::SetSink(previous);
            if (!ok || !built || built->empty()) {
                throw BuildError(file.string() +
                                 ": the game cannot build it: " + (reason.empty() ? "no pieces" : reason));
            }
            pieces = std::move(*built);
        } catch (const BuildError&) {
            throw;
        } catch (const std::exception& e) {
            Log::SetSink(previous);
            throw BuildError(file.string() + ": the game cannot import it: " + e.what());
        }
    }

    static void WritePng(const fs::path& path, const Meshform::RgbaImage& image) {
        fs::create_directories(path.parent_path());
        std::string error;
        if (!PngEncoder::WriteRgba(path.string(), image.width, image.height, image.pixels, error)) {
            throw BuildError(path.string() + ": cannot be written: " + error);
        }
    }

    // A picture's entry in a list held by the feed at `feed`.
    GameData Entry(const Picture& picture, const std::string& feed, int kind) const {
        GameData data;
        data.itemID = picture.id;
        data.thumbUrl = Address(feed, picture.thumbPath);
        data.mapUrl = Address(feed, picture.svgPath);
        data.itemKind = kind;
        data.categoryids = picture.categoryids;
        data.complexArt = picture.pieces >= COMPLEX_ART_PIECES;
        return data;
    }

    void ReadCategories(const Json& list) {
        const std::string where = where_ + ": \"categories\"";
        if (!list.is_array() || list.empty()) throw BuildError(where + " must be a list of at least one category");
        std::set<std::string> folders;
        for (size_t i = 0; i < list.size(); ++i) {
            Reader r(list[i], where + "[" + std::to_string(i) + "]");
            CategoryInfo info;
            info.record.title = r.Text("title");
            if (info.record.title.empty()) throw BuildError(r.Where() + ": needs a \"title\"");
            info.record.bonus = r.Flag("bonus");
            info.record.achievement = r.Flag("achievement");
            const std::string folder = r.Text("folder");
            if (info.record.bonus) {
                if (!folder.empty())
                    throw BuildError(r.Where() +
                                     ": the bonus category shows the player's bonus pictures and has no \"folder\"");
                info.record.categoryID = StableId("category/bonus");
            } else {
                info.folder = PlainName(folder, r.Where() + ": \"folder\"");
                if (!folders.insert(info.folder).second)
                    throw BuildError(r.Where() + ": the folder " + info.folder + " is listed twice");
                if (!fs::is_directory(source_ / folder))
                    throw BuildError(r.Where() + ": no folder " + (source_ / folder).string());
                info.record.categoryID = StableId("category/" + info.folder);
            }
            Claim(info.record.categoryID, "category " + info.record.title);
            // Which pictures get which cell: the lists name pictures of this folder.
            std::map<std::string, std::set<std::string>> flags;
            for (const char* key : {"large", "new", "videoReward", "purchase", "order"}) {
                for (const std::string& name : r.Texts(key)) {
                    const std::string ref = info.folder + "/" + PlainName(name, r.Where() + ": \"" + key + "\"");
                    Find(ref, r.Where() + ": \"" + key + "\"");
                    flags[key].insert(ref);
                }
            }
            if (!info.record.bonus) {
                std::vector<std::string> members;
                for (const std::string& name : r.Texts("order"))
                    members.push_back(info.folder + "/" + PlainName(name, r.Where()));
                for (const auto& [key, picture] : pictures_) {
                    if (key.rfind(info.folder + "/", 0) == 0 && !flags["order"].count(key)) members.push_back(key);
                }
                if (members.empty()) throw BuildError(r.Where() + ": the folder " + info.folder + " has no pictures");
                for (const std::string& key : members) {
                    Picture& picture = pictures_.at(key);
                    picture.categoryids.push_back(info.record.categoryID);
                    const bool large = flags["large"].count(key), fresh = flags["new"].count(key);
                    const bool video = flags["videoReward"].count(key), purchase = flags["purchase"].count(key);
                    int kind = large ? GameData::ITEM_KIND_FREE_LARGE : GameData::ITEM_KIND_FREE_MEDIUM;
                    if (purchase)
                        kind = GameData::ITEM_KIND_PURCHASE;
                    else if (fresh && video)
                        kind = large ? GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE
                                     : GameData::ITEM_KIND_NEW_VIDEO_REWARD_MEDIUM;
                    else if (fresh)
                        kind = large ? GameData::ITEM_KIND_NEW_ART_LARGE : GameData::ITEM_KIND_NEW_ART_MEDIUM;
                    else if (video)
                        kind = large ? GameData::ITEM_KIND_VIDEO_REWARD_LARGE : GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM;
                    GameData entry;
                    entry.itemID = picture.id;
                    entry.itemKind = kind;
                    info.list.push_back(entry);  // addresses once the feed is known
                }
            }
            categories_.push_back(std::move(info));
        }
    }

    void ReadPacks(const Json& list) {
        if (list.is_null()) return;
        const std::string where = where_ + ": \"packs\"";
        if (!list.is_array()) throw BuildError(where + " must be a list");
        for (size_t i = 0; i < list.size(); ++i) {
            Reader r(list[i], where + "[" + std::to_string(i) + "]");
            PackInfo pack;
            pack.name = PlainName(r.Text("name"), r.Where() + ": \"name\"");
            pack.title = r.Text("title");
            pack.subTitle = r.Text("subTitle");
            pack.description = r.Text("description");
            pack.category = PlainName(r.Text("category"), r.Where() + ": \"category\"");
            pack.position = r.Number("position", 0);
            pack.banner = Find(r.Text("banner"), r.Where() + ": \"banner\"").key;
            for (const std::string& m : r.Texts("pictures"))
                pack.members.push_back(Find(m, r.Where() + ": \"pictures\"").key);
            if (pack.members.empty()) throw BuildError(r.Where() + ": a pack needs \"pictures\"");
            const auto category = std::find_if(categories_.begin(), categories_.end(), [&](const CategoryInfo& c) {
                return c.folder == pack.category && !c.folder.empty();
            });
            if (category == categories_.end())
                throw BuildError(r.Where() + ": \"category\" must name a category's folder, not \"" + pack.category +
                                 "\"");
            pack.id = StableId("pack/" + pack.name);
            Claim(pack.id, "pack " + pack.name);
            packs_.push_back(pack);
        }
    }

    std::string PackFeed(const PackInfo& pack) const { return "packs/" + pack.name + ".json"; }
    std::string BannerPath(const PackInfo& pack) const { return "banners/" + pack.name + ".png"; }

    void WritePackFiles(const PackInfo& pack) {
        GameDataList list;
        for (const std::string& m : pack.members)
            list.dataList.push_back(Entry(pictures_.at(m), PackFeed(pack), GameData::ITEM_KIND_FREE_MEDIUM));
        WriteFile(out_ / PackFeed(pack), ToJson(list));
        // The banner: the picture drawn wide and cut to the banner's shape around its middle.
        std::vector<MeshObject> pieces;
        std::shared_ptr<Meshform::Mesh> mesh;
        const Picture& picture = pictures_.at(pack.banner);
        Import(ReadFile(picture.source), picture.source, mesh, pieces);
        const Meshform::RgbaImage wide = Meshform::RenderPiecesFlat(pieces, mesh->bounds, BANNER_WIDTH);
        WarnIfReduced(picture.source, wide);
        Meshform::RgbaImage banner;
        banner.width = wide.width;  // narrower only for a picture too tall to draw this wide
        banner.height = std::min(BANNER_HEIGHT, wide.height);
        const int top = (wide.height - banner.height) / 2;
        banner.pixels.assign(wide.pixels.begin() + static_cast<size_t>(top) * wide.width * 4,
                             wide.pixels.begin() + static_cast<size_t>(top + banner.height) * wide.width * 4);
        WritePng(out_ / BannerPath(pack), banner);
    }

    void WriteCategories() {
        CategoryList feed;
        for (CategoryInfo& info : categories_) {
            if (!info.record.bonus) {
                const std::string path = "categories/" + info.folder + ".json";
                info.record.requestUrl = Address("categories.json", path);
                GameDataList list;
                for (const GameData& e : info.list) {
                    const auto picture = std::find_if(pictures_.begin(), pictures_.end(),
                                                      [&](const auto& p) { return p.second.id == e.itemID; });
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

    // Newest first, each month under its header: the menu drops the days still to come and takes
    // the first picture left as today's.
    void WriteDaily(const Json& value, const Day& today, int span) {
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
                fixed[d.Number()] = Find(ref.get<std::string>(), r.Where() + ": \"dates\"").key;
            }
        }
        GameDataList feed;
        if (!cycle.empty() || !fixed.empty()) {
            if (cycle.empty()) throw BuildError(r.Where() + ": \"pictures\" must list the pictures that take turns");
            // From `span` days before the build date to `span` days after.
            const Day first = Back(today, span);
            std::vector<Day> days;
            for (Day d = first; days.size() < static_cast<size_t>(2 * span + 1); d = Next(d)) days.push_back(d);
            std::vector<GameData> entries;
            int lastMonth = -1;
            for (size_t i = days.size(); i-- > 0;) {
                const Day& d = days[i];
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

    void WriteTopPages(const Json& list, const Day& today, int span) {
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
            const Day fromDay = Back(today, span), toDay = Back(today, -span);
            page.ActiveFrom = (from.empty() ? fromDay : ParseDay(from, r.Where() + ": \"from\"")).Number();
            page.ActiveEnd = (to.empty() ? toDay : ParseDay(to, r.Where() + ": \"to\"")).Number();
            const std::string thumb = r.Text("thumb");
            const std::string picture = r.Text("picture");
            const std::string url = r.Text("url");
            if (kind == "picture") {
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
                if (kind == "link") {
                    if (url.empty()) throw BuildError(r.Where() + ": a link card needs a \"url\"");
                    page.ItemKind = PageItem::PAGE_ITEM_KIND_OPEN_URL;
                    page.RequestUrl = url;
                }
                if (!thumb.empty())
                    page.ThumbUrl = Address("top_pages.json", Find(thumb, r.Where() + ": \"thumb\"").thumbPath);
            } else {
                throw BuildError(r.Where() + ": \"kind\" must be picture, link or notice, not \"" + kind + "\"");
            }
            if (kind != "link" && !url.empty()) throw BuildError(r.Where() + ": only a link card has a \"url\"");
            feed.pages.push_back(page);
        }
        WriteFile(out_ / "top_pages.json", ToJson(feed));
    }

    // Served at bonus/NAME.json, where a bonus link's name leads.
    void WriteBonus(const Json& value) {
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

    template <typename Record>
    Record ReadRecord(const Json& value, const std::string& key) {
        try {
            return FromJson<Record>(value.is_null() ? "{}" : value.dump());
        } catch (const RecordFormatError& e) {
            throw BuildError(where_ + ": \"" + key + "\": " + e.what());
        }
    }

    void WriteAds(const Json& config, const Json& display) {
        WriteFile(out_ / "ad_config.json", ToJson(ReadRecord<AdConfigs>(config, "adConfig")));
        WriteFile(out_ / "ad_display.json", ToJson(ReadRecord<AdDisplayConfig>(display, "adDisplay")));
    }
};

int Usage() {
    std::fprintf(stderr, "usage: shardlume-catalog build SRC -o OUT [--base URL]\n");
    return EXIT_USAGE;
}

}  // namespace

int RunBuild(const std::vector<std::string>& arguments) {
    std::string source, output, base;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if ((a == "-o" || a == "--output") && i + 1 < arguments.size()) {
            output = arguments[++i];
        } else if (a == "--base" && i + 1 < arguments.size()) {
            base = arguments[++i];
        } else if (source.empty() && !a.starts_with("-")) {
            source = a;
        } else {
            return Usage();
        }
    }
    if (source.empty() || output.empty()) return Usage();
    if (!fs::is_directory(source)) {
        std::fprintf(stderr, "shardlume-catalog: %s is not a folder\n", source.c_str());
        return EXIT_USAGE;
    }
    // Built beside OUT and swapped in whole, so a failed build leaves the last catalogue as it was;
    // a folder that is not a catalogue is never replaced.
    const fs::path out = fs::absolute(output).lexically_normal();
    if (fs::exists(out) && !fs::is_empty(out) && !fs::exists(out / "categories.json")) {
        std::fprintf(stderr, "shardlume-catalog: %s is not empty and holds no catalogue; not replacing it\n",
                     output.c_str());
        return EXIT_USAGE;
    }
    const fs::path work = out.parent_path() / (out.filename().string() + ".building");
    std::error_code ignored;
    fs::remove_all(work, ignored);
    try {
        fs::create_directories(work);
        Builder(source, work, base).Run();
        fs::remove_all(out, ignored);
        fs::rename(work, out);
    } catch (const std::exception& e) {
        fs::remove_all(work, ignored);
        std::fprintf(stderr, "shardlume-catalog: %s\n", e.what());
        return EXIT_FAILED;
    }
    std::printf("%s: catalogue built\n", output.c_str());
    return EXIT_DONE;
}
