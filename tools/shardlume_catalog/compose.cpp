/*
 * Turns a small JSON scene into low-poly SVG text. ReadScene checks the JSON and fills a Scene.
 * PaintScene paints the backdrop on a square image and then, subject by subject, takes SVG text
 * from the ArtShelf, imports it as mesh pieces, renders those flat and blends them in.
 * ComposeScene hands the painted image to MakeLowPoly. The shelf is passed by reference because it
 * keeps the parsed icon set between subjects and scenes.
 */
#include "compose.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "build_support.h"
#include "lowpoly.h"
#include "picture_art.h"
#include "vector_import/mesh/flat_renderer.h"

namespace fs = std::filesystem;

namespace CatalogueBuild {

namespace {

constexpr const char* FLUENT = "fluent-emoji-flat:";
constexpr const char* TWEMOJI = "twemoji:";

// A missing key and an explicit null both give `otherwise`, which is not checked against the
// range. Both ends of the range are allowed.
double Fraction(Reader& r, const std::string& key, double otherwise, double low, double high) {
    const Json& v = r.Value(key);
    if (v.is_null()) return otherwise;
    if (!v.is_number() || v.get<double>() < low || v.get<double>() > high) {
        throw BuildError(r.Where() + ": \"" + key + "\" must be a number from " + std::to_string(low) + " to " +
                         std::to_string(high));
    }
    return v.get<double>();
}

Backdrops::Rgb Colour(const Json& v, const std::string& where) {
    // A value that is not a string becomes empty text and fails the length test, so one message
    // covers every malformed colour.
    const std::string text = v.is_string() ? v.get<std::string>() : "";
    const bool hex = text.size() == 7 && text[0] == '#' &&
                     std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(uint8_t(c)); });
    if (!hex) throw BuildError(where + ": colours are written #rrggbb");
    Backdrops::Rgb rgb{};
    // Pairs start at offsets 1, 3 and 5: "#ff8000" gives 255, 128, 0. The hex check above means
    // stoi meets neither a sign nor a stray letter.
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(std::stoi(text.substr(1 + 2 * i, 2), nullptr, 16));
    return rgb;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Straight-alpha `top` over the opaque `image`, its top left corner at (left, top).
void Lay(Texture& image, const Meshform::RgbaImage& art, int left, int top, bool flip) {
    for (int y = 0; y < art.height; ++y) {
        const int iy = top + y;
        // Art may hang over any edge of the image; rows and columns outside it are skipped, so
        // `left` and `top` may be negative.
        if (iy < 0 || iy >= image.height) continue;
        for (int x = 0; x < art.width; ++x) {
            const int ix = left + x;
            if (ix < 0 || ix >= image.width) continue;
            // A flipped row is read from its right end: in art 10 pixels wide, x = 0 takes column
            // 9.
            const uint8_t* s = &art.pixels[(static_cast<size_t>(y) * art.width + (flip ? art.width - 1 - x : x)) * 4];
            uint8_t* d = &image.pixels[(static_cast<size_t>(iy) * image.width + ix) * 4];
            const int a = s[3];
            // Adding 127 rounds to the nearest value instead of down. With s = 200, a = 128 and d
            // = 100 the sum is 38300, which gives 150. Alpha 0 leaves d as it was and 255 replaces
            // it. The image's own alpha byte is not touched.
            for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((s[k] * a + d[k] * (255 - a) + 127) / 255);
        }
    }
}

}  // namespace

Scene ReadScene(const std::string& json, const std::string& where) {
    Json root;
    try {
        root = Json::parse(json);
    } catch (const Json::parse_error& e) {
        // RunCompose catches only BuildError, so the parser's own exception must not get past this
        // point.
        throw BuildError(where + ": not valid JSON: " + e.what());
    }
    Scene scene;
    Reader r(root, where);
    scene.title = r.Text("title");
    scene.pieces = r.Number("pieces", scene.pieces);
    if (scene.pieces < LOWPOLY_MIN_TRIANGLES || scene.pieces > LOWPOLY_MAX_TRIANGLES) {
        throw BuildError(where + ": \"pieces\" must be from " + std::to_string(LOWPOLY_MIN_TRIANGLES) + " to " +
                         std::to_string(LOWPOLY_MAX_TRIANGLES));
    }
    // Number returns an int, so a negative seed is accepted and wraps to a large unsigned value.
    scene.seed = static_cast<uint64_t>(r.Number("seed", 1));
    {
        // The enclosing braces end this Reader before the subjects are read, so an unknown key
        // under "background" is reported with the background's name. A scene without a background
        // fails here, since null is not an object.
        Reader b(r.Value("background"), where + ": \"background\"");
        scene.backdrop = b.Text("kind");
        const std::vector<std::string> names = Backdrops::Names();
        if (std::find(names.begin(), names.end(), scene.backdrop) == names.end()) {
            std::string list;
            for (const std::string& n : names) list += " " + n;
            throw BuildError(b.Where() + ": \"kind\" must be one of" + list);
        }
        scene.backdropSeed = static_cast<uint64_t>(b.Number("seed", 1));
        const Json& palette = b.Value("palette");
        if (!palette.is_null() && !palette.is_array()) throw BuildError(b.Where() + ": \"palette\" must be a list");
        // A missing or empty palette leaves scene.palette empty, and Backdrops::Paint receives it
        // that way.
        for (size_t i = 0; palette.is_array() && i < palette.size(); ++i)
            scene.palette.push_back(Colour(palette[i], b.Where() + ": \"palette\""));
    }
    // The reference points into r's own copy of the object, so it holds for as long as r lives.
    const Json& subjects = r.Value("subjects");
    if (!subjects.is_array() || subjects.empty()) throw BuildError(where + ": \"subjects\" must list what is shown");
    for (size_t i = 0; i < subjects.size(); ++i) {
        // Each subject has its own Reader, which is destroyed at the end of the pass; a misspelt
        // key therefore stops the loop at the subject that has it, with its index in the message.
        Reader s(subjects[i], where + ": \"subjects\"[" + std::to_string(i) + "]");
        SceneSubject subject;
        subject.art = s.Text("art");
        if (!StartsWith(subject.art, FLUENT) && !StartsWith(subject.art, TWEMOJI)) {
            throw BuildError(s.Where() + ": \"art\" must be fluent-emoji-flat:NAME or twemoji:CODEPOINTS");
        }
        // The middle may lie up to half a side outside the picture, so a subject can be cut by the
        // edge; Lay does the clipping.
        subject.x = Fraction(s, "x", subject.x, -0.5, 1.5);
        subject.y = Fraction(s, "y", subject.y, -0.5, 1.5);
        subject.size = Fraction(s, "size", subject.size, 0.02, 2.0);
        subject.flip = s.Flag("flip");
        scene.subjects.push_back(subject);
    }
    return scene;
}

// Art without the fluent prefix is taken to be twemoji, so the prefix must have been checked
// before, as ReadScene does.
std::string ArtShelf::PackageOf(const std::string& art) {
    return StartsWith(art, FLUENT) ? "@iconify-json/fluent-emoji-flat" : "@twemoji/svg";
}

std::string ArtShelf::Svg(const std::string& art) {
    const fs::path package = root_ / "node_modules" / PackageOf(art);
    if (!fs::is_directory(package)) {
        throw BuildError(package.string() + ": not installed (./x catalogue installs the pinned art packages)");
    }
    if (StartsWith(art, TWEMOJI)) {
        const std::string name = art.substr(std::string(TWEMOJI).size());
        // Only hex digits and dashes pass, so a name with a slash or a dot is refused before
        // anything is read and the path stays in the package folder.
        const bool plain = !name.empty() && std::all_of(name.begin(), name.end(),
                                                        [](char c) { return std::isxdigit(uint8_t(c)) || c == '-'; });
        const fs::path file = package / (name + ".svg");
        if (!plain || !fs::is_regular_file(file)) throw BuildError(art + ": no such picture in " + package.string());
        return ReadFile(file);
    }
    // The icon set is parsed when the first fluent subject asks for it and then kept for the life
    // of the shelf.
    if (iconify_.is_null()) iconify_ = Json::parse(ReadFile(package / "icons.json"));
    std::string name = art.substr(std::string(FLUENT).size());
    const Json& icons = iconify_["icons"];
    const Json& aliases = iconify_.contains("aliases") ? iconify_["aliases"] : Json::object();
    // An icon of that name wins over an alias. An alias is followed one step, and its parent must
    // be among the icons or the next check throws.
    if (!icons.contains(name) && aliases.contains(name)) name = aliases[name].value("parent", "");
    if (!icons.contains(name)) throw BuildError(art + ": no such icon in " + package.string());
    const Json& icon = icons[name];
    // The icon's own size comes first, then the set's default, then 16. The viewBox needs it
    // because the body holds only the inner markup.
    const int width = icon.value("width", iconify_.value("width", 16));
    const int height = icon.value("height", iconify_.value("height", 16));
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(width) + " " +
           std::to_string(height) + "\">" + icon.value("body", "") + "</svg>";
}

Texture PaintScene(const Scene& scene, ArtShelf& shelf, const std::string& where) {
    Texture image;
    image.width = image.height = SCENE_SIDE;
    Backdrops::Paint(scene.backdrop, scene.palette, scene.backdropSeed, image);
    // Subjects are blended in list order, so a later one covers an earlier one where they overlap.
    for (const SceneSubject& subject : scene.subjects) {
        std::vector<MeshObject> pieces;
        std::shared_ptr<Meshform::Mesh> mesh;
        std::string svg;
        try {
            svg = shelf.Svg(subject.art);
        } catch (const BuildError& e) {
            // The shelf knows only the art's name; the scene is added here so that a run over a
            // folder shows which file failed.
            throw BuildError(where + ": " + e.what());
        }
        ImportPicture(svg, where + ": " + subject.art, mesh, pieces);
        const glm::vec3 size = mesh->bounds.size();
        const double longer = subject.size * SCENE_SIDE;
        // The renderer takes a width, so a tall subject's width is worked out from its height.
        // Size 0.5 makes the longer side 360 pixels; bounds of 50 by 100 then give a width of 180.
        // At least one pixel is kept for very thin art.
        const int width =
            std::max(1, static_cast<int>(std::lround(size.x >= size.y ? longer : longer * size.x / size.y)));
        const Meshform::RgbaImage art = Meshform::RenderPiecesFlat(pieces, mesh->bounds, width);
        // Moves from the subject's middle to its top left corner: x = 0.5 with art 180 wide gives
        // 360 - 90 = 270.
        const int left = static_cast<int>(std::lround(subject.x * SCENE_SIDE - art.width / 2.0));
        const int top = static_cast<int>(std::lround(subject.y * SCENE_SIDE - art.height / 2.0));
        Lay(image, art, left, top, subject.flip);
    }
    return image;
}

std::string ComposeScene(const Scene& scene, ArtShelf& shelf, const std::string& where) {
    const Texture image = PaintScene(scene, shelf, where);
    std::string error;
    std::string svg = MakeLowPoly(image, scene.pieces, scene.seed, error, LowPolyForm::Compact);
    // Empty text is how MakeLowPoly reports failure, with the reason in `error`.
    if (svg.empty()) throw BuildError(where + ": " + error);
    return svg;
}

}  // namespace CatalogueBuild
