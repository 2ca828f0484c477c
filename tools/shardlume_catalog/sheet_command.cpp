/*
 * Lays the thumbnails of a built catalogue out on one PNG sheet. RunSheet checks the arguments,
 * has ThumbnailsByCategory walk the JSON feeds into one list of paths per category, sizes the
 * sheet from those lists, then decodes each thumbnail and has Place shrink it into its cell. The
 * sheet is written last, so an unreadable feed or thumbnail ends the run with EXIT_FAILED and no
 * new sheet.
 */
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <set>

#include "build_support.h"
#include "catalogue/records.h"
#include "commands.h"
#include "platform/image/image_decoder.h"
#include "platform/image/png_encoder.h"

namespace fs = std::filesystem;
using namespace CatalogueBuild;

namespace {

// Every picture's thumbnail, category by category (packs' pictures with their category), each
// category starting a row of its own, so the sheet reads like the library.
std::vector<std::vector<fs::path>> ThumbnailsByCategory(const fs::path& root) {
    std::vector<std::vector<fs::path>> rows;
    // Shared by all feeds, so a picture listed in two categories appears once, under the first.
    std::set<fs::path> seen;
    // A lambda cannot name itself, so it gets itself as `self` to follow packs into their own
    // feeds. Urls are resolved against the folder of the feed that holds them.
    auto list = [&](auto& self, const fs::path& feed, std::vector<fs::path>& into) -> void {
        for (const GameData& e : FromJson<GameDataList>(ReadFile(feed)).dataList) {
            if (e.itemKind == GameData::ITEM_KIND_PACK) {
                self(self, (feed.parent_path() / e.childUrl).lexically_normal(), into);
            } else if (e.itemKind != GameData::ITEM_KIND_MONTH) {
                const fs::path thumb = (feed.parent_path() / e.thumbUrl).lexically_normal();
                // One picture may have a large cell's thumbnail too: count it once.
                const fs::path map = (feed.parent_path() / e.mapUrl).lexically_normal();
                // Keyed by the map's path, which must be normalised, or two spellings of one path
                // would count as two pictures.
                if (seen.insert(map).second) into.push_back(thumb);
            }
        }
    };
    for (const Category& c : FromJson<CategoryList>(ReadFile(root / "categories.json")).dataList) {
        if (c.bonus) continue;
        rows.emplace_back();
        // The reference to the last row stays valid during the walk, because `list` adds to that
        // row and never to `rows`.
        list(list, (root / c.requestUrl).lexically_normal(), rows.back());
    }
    // Bonus feeds share one last row, which is added even when it stays empty.
    rows.emplace_back();
    // Tested first, since iterating a missing folder would throw. The iterator's order is
    // unspecified, so the order of the feeds in this row is too.
    if (fs::is_directory(root / "bonus"))
        for (const auto& entry : fs::directory_iterator(root / "bonus")) list(list, entry.path(), rows.back());
    return rows;
}

// A box-filtered copy of `image` scaled into a `side` square (aspect kept), at (left, top) of `sheet`.
void Place(const Texture& image, int side, int left, int top, Texture& sheet) {
    // Source pixels per sheet pixel along the longer side: 456 into a cell of 96 gives 4.75.
    const double scale = std::max(image.width, image.height) / static_cast<double>(side);
    const int w = static_cast<int>(image.width / scale), h = static_cast<int>(image.height / scale);
    // Centres the shorter side: 456 x 228 becomes 96 x 48 and moves down by 24.
    left += (side - w) / 2, top += (side - h) / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sum[4] = {0, 0, 0, 0}, n = 0;
            // Each box ends where the next begins, so no source pixel counts twice: at 4.75, x = 0
            // covers columns 0 to 3 and x = 1 covers 4 to 8.
            for (int sy = static_cast<int>(y * scale); sy < std::min(image.height, int((y + 1) * scale)); ++sy)
                for (int sx = static_cast<int>(x * scale); sx < std::min(image.width, int((x + 1) * scale)); ++sx, ++n)
                    for (int k = 0; k < 4; ++k) sum[k] += image.Pixel(sx, sy)[k];
            uint8_t* d = &sheet.pixels[(static_cast<size_t>(top + y) * sheet.width + left + x) * 4];
            // `n` is 0 for a box without source pixels, which a scale below 1 can give; the test
            // avoids dividing by it.
            for (int k = 0; k < 4 && n > 0; ++k) d[k] = static_cast<uint8_t>(sum[k] / n);
        }
    }
}

}  // namespace

int RunSheet(const std::vector<std::string>& arguments) {
    std::string root, output;
    int cell = 96, columns = 20;
    bool ok = true;
    auto number = [&](const std::string& text, int& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        ok = ok && error == std::errc() && end == text.data() + text.size();
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "-o" && i + 1 < arguments.size()) {
            output = arguments[++i];
        } else if (a == "--cell" && i + 1 < arguments.size()) {
            number(arguments[++i], cell);
        } else if (a == "--columns" && i + 1 < arguments.size()) {
            number(arguments[++i], columns);
        } else if (root.empty() && !a.starts_with("-")) {
            root = a;
        } else {
            ok = false;
        }
    }
    if (!ok || root.empty() || output.empty() || cell < 8 || cell > 512 || columns < 1 || columns > 100) {
        std::fprintf(stderr, "usage: shardlume-catalog sheet CATALOGUE -o OUT.png [--cell PIXELS] [--columns N]\n");
        return EXIT_USAGE;
    }
    try {
        const auto rows = ThumbnailsByCategory(root);
        constexpr int GAP = 4;
        int lines = 0;
        // Rounds up: 45 pictures in 20 columns take (45 + 19) / 20 = 3 lines.
        for (const auto& row : rows) lines += static_cast<int>((row.size() + columns - 1) / columns);
        Texture sheet;
        sheet.width = GAP + columns * (cell + GAP);
        // Must add up to the same height as the steps of `top` below, since Place writes without
        // checking the sheet's bounds. Each category takes its lines plus three gaps.
        sheet.height = GAP + lines * (cell + GAP) + static_cast<int>(rows.size()) * GAP * 3;
        sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
        // `i` stands on the alpha byte, so the colour bytes lie at the three indices before it.
        for (size_t i = 3; i < sheet.pixels.size(); i += 4)
            sheet.pixels[i - 3] = 24, sheet.pixels[i - 2] = 28, sheet.pixels[i - 1] = 44, sheet.pixels[i] = 255;
        int top = GAP;
        for (const auto& row : rows) {
            for (size_t i = 0; i < row.size(); ++i) {
                const std::string bytes = ReadFile(row[i]);
                Texture thumb;
                std::string error;
                if (!ImageDecoder::Decode(std::vector<uint8_t>(bytes.begin(), bytes.end()), thumb, error))
                    throw BuildError(row[i].string() + ": " + error);
                const int column = static_cast<int>(i % columns), line = static_cast<int>(i / columns);
                Place(thumb, cell, GAP + column * (cell + GAP), top + line * (cell + GAP), sheet);
            }
            // An empty category still moves down by the three gaps, as counted in the sheet's
            // height.
            top += static_cast<int>((row.size() + columns - 1) / columns) * (cell + GAP) + GAP * 3;
        }
        std::string error;
        if (!PngEncoder::WriteRgba(output, sheet.width, sheet.height, sheet.pixels, error))
            throw BuildError(output + ": cannot be written: " + error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "shardlume-catalog: %s\n", e.what());
        return EXIT_FAILED;
    }
    return EXIT_DONE;
}
