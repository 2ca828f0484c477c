/*
 * Loads one SVG and prints what was built from it, either as one line of JSON or as a short text
 * summary. The arguments are checked first, then LoadPicture fills the picture that both forms
 * read. The JSON lists the corners and colour of each piece plus the scene bounds; the text gives
 * counts, the drawing's extent in user units and the same bounds.
 */
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "commands.h"

namespace {

nlohmann::ordered_json Vector(const glm::vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

int RunInspect(const std::vector<std::string>& arguments) {
    std::string path;
    bool json = false;
    for (const std::string& argument : arguments) {
        if (argument == "--json") {
            json = true;
        } else if (path.empty() && !argument.starts_with("--")) {
            path = argument;
        } else {
            // A second file name or an unknown option lands here; clearing path leads to the usage
            // message below, even if a valid name came first.
            path.clear();
            break;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: shardlume-svg inspect FILE.svg [--json]\n");
        return EXIT_USAGE;
    }
    BuiltPicture picture;
    // LoadPicture has already printed the reason for a failure, so just the status is passed on.
    if (const int status = LoadPicture(path, picture); status != EXIT_IMPORT_OK) return status;

    const Meshform::Bounds& bounds = picture.mesh->bounds;
    if (json) {
        nlohmann::ordered_json pieces = nlohmann::ordered_json::array();
        for (const MeshObject& piece : picture.pieces) {
            const Meshform::Mesh& m = *piece.TriangleMesh;
            // The first vertex's colour stands for the whole piece.
            const Meshform::Color32 c = m.colors.at(0);
            pieces.push_back({{"v", {Vector(m.vertices[0]), Vector(m.vertices[1]), Vector(m.vertices[2])}},
                              {"rgba", {c.r, c.g, c.b, c.a}}});
        }
        const nlohmann::ordered_json out = {
            {"pieces", pieces}, {"bounds", {{"center", Vector(bounds.center)}, {"size", Vector(bounds.size())}}}};
        std::cout << out.dump() << "\n";
        return EXIT_IMPORT_OK;
    }
    const glm::vec3 size = bounds.size();
    std::printf("%s\n", path.c_str());
    std::printf("pieces: %zu\nvertices: %zu\n", picture.pieces.size(), picture.vertexCount);
    std::printf("drawing (user units): x %g .. %g, y %g .. %g (%g x %g)\n", picture.userMin.x, picture.userMax.x,
                picture.userMin.y, picture.userMax.y, picture.userMax.x - picture.userMin.x,
                picture.userMax.y - picture.userMin.y);
    std::printf("scene bounds: centre (%g, %g, %g), size (%g, %g, %g)\n", bounds.center.x, bounds.center.y,
                bounds.center.z, size.x, size.y, size.z);
    return EXIT_IMPORT_OK;
}
