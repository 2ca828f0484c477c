/*
 * Turns a folder of SVG pictures and its JSON description into a catalogue of feeds, pictures and
 * thumbnails. Run loads the pictures first, filling a map by lower-case key, then reads categories
 * and packs, and then writes the feeds. Entry turns a stored picture into a feed item, with
 * addresses either under the base or relative to the feed that holds them. Problems in the source
 * surface as a BuildError, which ends the build.
 */
#include "catalogue_builder.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "build_support.h"
#include "picture_art.h"
#include "vector_import/reader/global_settings.h"

namespace fs = std::filesystem;

namespace CatalogueBuild {

namespace {

constexpr const char* DESCRIPTION = "catalogue.json";
// Entry marks a picture as complex from this many pieces on, this number included.
constexpr size_t COMPLEX_ART_PIECES = 5000;

void Lower(std::string& text, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
}

// A scheme and a host name mean the same in any case (and the game takes a picture's address only
// when it starts "http://" or "https://" as written); the path is the server's to read as it likes.
std::string WithSchemeAndHostLowered(std::string address) {
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos) return address;
    // The host ends at the first of these characters, or at the end of the address when there is
    // none: npos is the largest size_t, so min picks the size.
    const size_t end = std::min(address.find_first_of("/?#", scheme + 3), address.size());
    // Searching backwards from the host's end ignores an '@' in the path. The check against
    // `scheme` below ignores one that stands before the "://".
    const size_t user = address.rfind('@', end);  // a user and password stay as written
    Lower(address, 0, scheme);
    Lower(address, user != std::string::npos && user > scheme ? user + 1 : scheme + 3, end);
    return address;
}

}  // namespace

Builder::Builder(fs::path source, fs::path out, std::string base)
    : source_(std::move(source)), out_(std::move(out)), base_(WithSchemeAndHostLowered(std::move(base))) {
    // Address joins base and path without adding a slash. An empty base stays empty, as that is
    // what selects relative addresses.
    if (!base_.empty() && base_.back() != '/') base_ += '/';
}

void Builder::Run() {
    const fs::path descriptionPath = source_ / DESCRIPTION;
    if (!fs::is_regular_file(descriptionPath)) throw BuildError(descriptionPath.string() + ": missing");
    Json description;
    try {
        description = Json::parse(ReadFile(descriptionPath));
    } catch (const Json::parse_error& e) {
        throw BuildError(descriptionPath.string() + ": not valid JSON: " + e.what());
    }
    // Set before LoadPictures, because Claim puts it in its message.
    where_ = descriptionPath.string();
    LoadPictures();
    Reader root(description, where_);
    // The day comes from the description, not the clock, so building the same source later still
    // works from the same day.
    const Day today = ParseDay(root.Text("buildDate"), where_ + ": \"buildDate\"");
    const int span = root.Number("dailyDays", 365);
    // Without "dailyPast" the whole span is used, so a changed "dailyDays" moves this default too.
    const int past = root.Number("dailyPast", span);

    ReadCategories(root.Value("categories"));
    ReadPacks(root.Value("packs"));
    WriteCategories();
    WriteDaily(root.Value("daily"), today, past, span);
    WriteTopPages(root.Value("topPages"), today, past, span);
    WriteBonus(root.Value("bonus"));
    WriteAds(root.Value("adConfig"), root.Value("adDisplay"));
}

// Both `feed` and `path` are given from the catalogue's root. Without a base, each '/' in `feed`
// is one folder to climb: from "a/b/c.json" the path "thumbs/x.png" becomes "../../thumbs/x.png".
std::string Builder::Address(const std::string& feed, const std::string& path) const {
    if (!base_.empty()) return base_ + path;
    const size_t depth = std::count(feed.begin(), feed.end(), '/');
    std::string relative;
    for (size_t i = 0; i < depth; ++i) relative += "../";
    return relative + path;
}

// The menu lowers this address before asking for it, so a base with capitals in its path would
// lead elsewhere. In that case the bare path is given, which works as a relative address because
// categories.json lies at the root.
std::string Builder::CategoryListAddress(const std::string& path) const {
    const std::string address = Address("categories.json", path);
    std::string lowered = address;
    Lower(lowered, 0, lowered.size());
    return lowered == address ? address : path;
}

// Ids are hashes, so two different things can meet on one. emplace keeps the first owner; claiming
// an id again for the same `what` is allowed, and a different one stops the build.
void Builder::Claim(int32_t id, const std::string& what) {
    const auto [it, added] = ids_.emplace(id, what);
    if (!added && it->second != what) {
        throw BuildError(where_ + ": " + what + " and " + it->second + " get the same id " + std::to_string(id) +
                         "; rename one of them");
    }
}

// Ignores case, as the keys are stored in lower case. The result is the stored picture itself, not
// a copy, so what a caller changes in it is seen by later entries.
Picture& Builder::Find(const std::string& reference, const std::string& where) {
    std::string key = reference;
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const auto it = pictures_.find(key);
    if (it == pictures_.end()) {
        throw BuildError(where + ": no picture \"" + reference + "\" (pictures are named folder/name, without .svg)");
    }
    return it->second;
}

// Reads .svg files exactly one folder deep: files directly in the source folder and in deeper
// folders are passed over, and so is an extension written in capitals.
void Builder::LoadPictures() {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(source_)) {
        if (entry.is_directory()) folders.push_back(entry.path());
    }
    // Directory iteration has no promised order; sorting here and below makes each run load the
    // pictures, and meet any error, in the same order.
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
            // Names that differ only in case, such as Sun.svg and sun.svg, end up with one key and
            // would write to the same output paths.
            if (pictures_.count(picture.key)) {
                throw BuildError(file.string() + ": another picture has the same lower-case name " + picture.key);
            }
            // Hashed from the key alone, so adding pictures or editing this one keeps its id,
            // while renaming its file or folder gives it a new one.
            picture.id = StableId("picture/" + picture.key);
            Claim(picture.id, "picture " + picture.key);
            picture.svgPath = "pictures/" + picture.key + ".svg";
            picture.thumbPath = "thumbs/" + picture.key + ".png";
            const std::string svg = ReadFile(file);
            std::vector<MeshObject> pieces;
            std::shared_ptr<Meshform::Mesh> mesh;
            ImportPicture(svg, file, mesh, pieces);
            // Only the count is kept; the pieces are dropped after the thumbnail, so
            // DrawLargeThumbnail has to import the file again.
            picture.pieces = pieces.size();
            WriteFile(out_ / picture.svgPath, svg);
            WriteThumbnail(pieces, mesh->bounds, file, out_ / picture.thumbPath, THUMB_WIDTH);
            pictures_.emplace(picture.key, std::move(picture));
        }
    }
    if (pictures_.empty()) throw BuildError(source_.string() + ": no pictures (folders of .svg files)");
}

// Copies the picture as it is now: its category ids must be filled in, and any large thumbnail
// drawn, before this call.
GameData Builder::Entry(const Picture& picture, const std::string& feed, int kind) const {
    GameData data;
    data.itemID = picture.id;
    const bool large = kind == GameData::ITEM_KIND_FREE_LARGE || kind == GameData::ITEM_KIND_VIDEO_REWARD_LARGE ||
                       kind == GameData::ITEM_KIND_NEW_ART_LARGE || kind == GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE;
    // A large kind falls back to the small thumbnail when no large one was drawn.
    data.thumbUrl =
        Address(feed, large && !picture.largeThumbPath.empty() ? picture.largeThumbPath : picture.thumbPath);
    data.mapUrl = Address(feed, picture.svgPath);
    data.itemKind = kind;
    data.categoryids = picture.categoryids;
    data.complexArt = picture.pieces >= COMPLEX_ART_PIECES;
    data.pieces = picture.pieces;
    return data;
}

void Builder::DrawLargeThumbnail(Picture& picture) {
    // The path doubles as the mark that the image is drawn, so a picture used in several large
    // entries is imported and drawn once.
    if (!picture.largeThumbPath.empty()) return;
    picture.largeThumbPath = "thumbs-large/" + picture.key + ".png";
    std::vector<MeshObject> pieces;
    std::shared_ptr<Meshform::Mesh> mesh;
    ImportPicture(ReadFile(picture.source), picture.source, mesh, pieces);
    WriteThumbnail(pieces, mesh->bounds, picture.source, out_ / picture.largeThumbPath, LARGE_THUMB_WIDTH);
}

}  // namespace CatalogueBuild
