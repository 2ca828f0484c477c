#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vector_import/mesh/mesh.h"

// Exit statuses shared by every sub-command.
constexpr int EXIT_IMPORT_OK = 0;
constexpr int EXIT_IMPORT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// Reads a whole file; false (with the reason) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& contents, std::string& reason);

// Puts the import's diagnostics at `level` for the rest of the run.
void SetImportLogLevel(int level);

// A picture imported and built the way the game does it.
struct BuiltPicture {
    std::shared_ptr<Meshform::Mesh> mesh;
    std::vector<MeshObject> pieces;
    size_t vertexCount = 0;
    glm::vec2 userMin{0, 0};  // the drawing's box in SVG user units (y down)
    glm::vec2 userMax{0, 0};
};

// Loads and builds `path`. Returns an exit status; on failure the reason is printed.
int LoadPicture(const std::string& path, BuiltPicture& picture);

// Something the import leaves out of a picture without failing, at a 1-based line.
struct PictureWarning {
    int line = 0;
    std::string text;
};
std::vector<PictureWarning> FindPictureWarnings(const std::string& svg);

int RunCheck(const std::vector<std::string>& arguments);
int RunInspect(const std::vector<std::string>& arguments);
int RunRender(const std::vector<std::string>& arguments);
int RunDigest(const std::vector<std::string>& arguments);
