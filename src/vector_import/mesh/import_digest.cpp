/*
 * Reduces the results of importing one SVG text to a single 64-bit hash, for telling whether two
 * builds import alike. One DigestWriter runs through the game path and then the tool path, so the
 * hash depends on both and on their order. Each path opens a DigestSession before it touches the
 * importer, writes its results, and adds the collected log lines last. Reordering, adding or
 * dropping a field changes the hash of every picture.
 */
#include "vector_import/mesh/import_digest.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "vector_import/mesh/runtime_import.h"
#include "vector_import/reader/global_settings.h"
#include "vector_import/reader/import_error.h"
#include "vector_import/reader/meshform_importer.h"

namespace Meshform {

namespace {

// FNV-1a over a stream of fields. Every field is written with its length or a fixed width, so two
// different streams never run together into the same bytes.
class DigestWriter {
public:
    // Starts at the FNV-1a offset basis; Bytes folds each byte in by xor and then multiplies by
    // the FNV prime, wrapping modulo 2^64.
    uint64_t state = 14695981039346656037ull;

    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            state ^= p[i];
            state *= 1099511628211ull;
        }
    }
    // Widened to 64 bits whatever the caller's type, so a count and an index take the same eight
    // bytes. They are hashed in the machine's own byte order.
    void Int(int64_t value) { Bytes(&value, sizeof value); }
    // Bit patterns, so that -0 and 0 (or two NaNs) are told apart.
    void Float(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void Vec(const glm::vec3& v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
    // The length goes first, so "ab" then "c" hashes differently from "a" then "bc".
    void Text(std::string_view text) {
        Int(static_cast<int64_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    void Bounds(const Meshform::Bounds& b) {
        Vec(b.center);
        Vec(b.extents);
    }

    // A leading 1 or 0 keeps a null mesh apart from an empty one, which writes 1, four zero counts
    // and its bounds.
    void Mesh(const std::shared_ptr<Meshform::Mesh>& mesh) {
        Int(mesh ? 1 : 0);
        if (!mesh) return;
        Int(static_cast<int64_t>(mesh->vertices.size()));
        for (size_t i = 0; i < mesh->vertices.size(); ++i) Vec(mesh->vertices[i]);
        Int(static_cast<int64_t>(mesh->triangles.size()));
        for (size_t i = 0; i < mesh->triangles.size(); ++i) Int(mesh->triangles[i]);
        Int(static_cast<int64_t>(mesh->colors.size()));
        for (size_t i = 0; i < mesh->colors.size(); ++i) {
            const Color32 c = mesh->colors[i];
            const unsigned char rgba[] = {c.r, c.g, c.b, c.a};
            Bytes(rgba, sizeof rgba);
        }
        Int(static_cast<int64_t>(mesh->uv.size()));
        for (size_t i = 0; i < mesh->uv.size(); ++i) {
            Float(mesh->uv[i].x);
            Float(mesh->uv[i].y);
        }
        Bounds(mesh->bounds);
    }

    void Pieces(const std::optional<std::vector<MeshObject>>& pieces) {
        // -1 stands for no list at all, which an empty list, written as 0, must not be mistaken
        // for.
        Int(pieces ? static_cast<int64_t>(pieces->size()) : -1);
        if (!pieces) return;
        for (const MeshObject& piece : *pieces) {
            Mesh(piece.TriangleMesh);
            Vec(piece.Position);
            Bounds(piece.Bound);
        }
    }
};

// Puts fresh log settings in force and collects every log line while it lives.
class DigestSession {
public:
    std::vector<std::pair<Log::Severity, std::string>> lines;

    // The old settings are saved in the initialiser, before the body replaces the shared pointer.
    // Fresh settings are built rather than the current ones edited, so other holders of the old
    // object see no change.
    explicit DigestSession(LogLevel level) : savedSettings(GlobalSettings::current) {
        auto settings = std::make_shared<GlobalSettings>();
        settings->levelOfLog = level;
        settings->extraDevelopementChecks = level >= LogLevel::ERRORS_WARNINGS_AND_INFO;
        GlobalSettings::current = settings;
        // The sink captures `this`, so the session has to stay at one address while installed;
        // that is why copying is deleted.
        savedSink =
            Log::SetSink([this](Log::Severity s, std::string_view m) { lines.emplace_back(s, std::string(m)); });
    }
    // Runs on exceptions too, so a throwing import still puts the old sink and settings back.
    // Sessions must end in reverse order of creation, as scopes do, or an outer one's state is
    // lost.
    ~DigestSession() {
        Log::SetSink(savedSink);
        GlobalSettings::current = savedSettings;
    }
    DigestSession(const DigestSession&) = delete;
    DigestSession& operator=(const DigestSession&) = delete;

    void WriteLines(DigestWriter& out) const {
        out.Int(static_cast<int64_t>(lines.size()));
        for (const auto& [severity, text] : lines) {
            out.Int(static_cast<int64_t>(severity));
            out.Text(text);
        }
    }

private:
    std::shared_ptr<GlobalSettings> savedSettings;
    Log::Sink savedSink;
};

// The game's path: what RuntimeImport hands the piece scene.
void DigestGamePath(const std::string& svg, DigestWriter& out, ImportDigest& digest) {
    // Declared before the import so that its log lines are caught; `lines` is read while the
    // session still lives.
    DigestSession session(LogLevel::CRITICALS);
    std::shared_ptr<Meshform::Mesh> mesh;
    std::optional<std::vector<MeshObject>> pieces;
    RuntimeImport::CreateMesh(svg, mesh, pieces);
    out.Mesh(mesh);
    out.Pieces(pieces);
    session.WriteLines(out);
    // Success is judged by whether a piece list came back, so an empty list counts as built with 0
    // pieces.
    digest.built = pieces.has_value();
    digest.pieces = pieces ? pieces->size() : 0;
}

// The tools' path: every diagnostic, the unsupported-feature report and the layers. A build is tried
// even after a failed import, on whatever the importer kept.
void DigestToolPath(const std::string& svg, DigestWriter& out) {
    DigestSession session(LogLevel::ERRORS_WARNINGS_AND_INFO);
    auto settings = std::make_shared<ImportSettings>();
    settings->splitMeshesByLayers = true;
    MeshformImporter importer(svg, "digest", settings);
    // Either "imported" or the failure's message is hashed, which keeps the two outcomes apart.
    // After a failure the report is requested here, before `errors` is read below.
    try {
        importer.Import();
        out.Text("imported");
    } catch (const ImportException& e) {
        out.Text(e.what());
        importer.ShowUnsupportedFeatureIfNeeded();
    }
    out.Text(importer.errors);
    out.Int(static_cast<int64_t>(importer.layerIds.size()));
    // A layer without an id still writes a text, so its place among the layers counts.
    for (const auto& id : importer.layerIds) out.Text(id.value_or("(none)"));

    std::shared_ptr<Meshform::Mesh> mesh;
    std::optional<std::vector<MeshObject>> pieces;
    // A throwing build adds its message in place of the 1 or 0, and the digest goes on with
    // whatever the mesh and piece list hold by then.
    try {
        out.Int(importer.Build(mesh, pieces) ? 1 : 0);
    } catch (const std::exception& e) {
        out.Text(e.what());
    }
    out.Mesh(mesh);
    out.Pieces(pieces);
    out.Int(static_cast<int64_t>(importer.meshLayers.size()));
    for (const auto& layerMesh : importer.meshLayers) out.Mesh(layerMesh);
    for (const std::string& name : importer.names) out.Text(name);
    session.WriteLines(out);
}

}  // namespace

// The hash is padded to 16 hex digits, so lines align and compare as text. The longest line is 16
// + 1 + 6 + 1 + 20 = 44 characters, which fits the buffer.
std::string ImportDigest::Line() const {
    char text[64];
    std::snprintf(text, sizeof text, "%016llx %s %zu", static_cast<unsigned long long>(hash),
                  built ? "built" : "failed", pieces);
    return text;
}

ImportDigest DigestImport(const std::string& svg) {
    ImportDigest digest;
    DigestWriter out;
    // Only this path sets `built` and `pieces`; the tool path affects the hash alone.
    DigestGamePath(svg, out, digest);
    DigestToolPath(svg, out);
    digest.hash = out.state;
    return digest;
}

}  // namespace Meshform
