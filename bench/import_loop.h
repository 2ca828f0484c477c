#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vector_import/mesh/runtime_import.h"

// The game's import of `svg` once per iteration; the pieces and the picture's size go to the
// counters, and the last piece count is returned for the caller to check.
inline size_t ImportEachIteration(benchmark::State& state, const std::string& svg) {
    size_t pieces = 0;
    for (auto _ : state) {
        std::shared_ptr<Meshform::Mesh> mesh;
        std::optional<std::vector<MeshObject>> list;
        RuntimeImport::CreateMesh(svg, mesh, list);
        pieces = list ? list->size() : 0;
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["svg_bytes"] = static_cast<double>(svg.size());
    return pieces;
}
