// The UI's sprites as a launch makes them: every sprite of assets/ui/sprites.json at its own size
// (one pixel a unit), drawn by the import (what every launch paid before the cache, and a launch on an
// empty cache pays still), and read back from the cache folder (a later launch).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/sprite_cache.h"
#include "app/svg_sprites.h"
#include "temp_folder.h"

namespace {

struct Drawing {
    std::string svg;
    int width;
};

std::vector<Drawing> Manifest() {
    const std::string folder = SHARDLUME_ASSETS "/ui/";
    std::ifstream in(folder + "sprites.json");
    const nlohmann::json manifest = nlohmann::json::parse(in);
    std::vector<Drawing> drawings;
    for (const auto& [name, entry] : manifest.at("sprites").items()) {
        std::ifstream file(folder + entry.at("svg").get<std::string>());
        std::ostringstream text;
        text << file.rdbuf();
        drawings.push_back({text.str(), entry.at("size").get<int>()});
    }
    return drawings;
}

void BM_UiSpritesDrawn(benchmark::State& state) {
    const std::vector<Drawing> drawings = Manifest();
    for (auto _ : state) {
        for (const Drawing& d : drawings) {
            int height = 0;
            std::vector<uint8_t> pixels;
            benchmark::DoNotOptimize(SvgSprites::Rasterize(d.svg, d.width, height, pixels));
        }
    }
    state.counters["sprites"] = static_cast<double>(drawings.size());
}
BENCHMARK(BM_UiSpritesDrawn)->Unit(benchmark::kMillisecond);

void BM_UiSpritesFromCache(benchmark::State& state) {
    const std::vector<Drawing> drawings = Manifest();
    TempFolder folder;
    const SpriteCache cache(folder.path.string(), "bench");
    for (const Drawing& d : drawings) {
        int height = 0;
        std::vector<uint8_t> pixels;
        if (SvgSprites::Rasterize(d.svg, d.width, height, pixels)) cache.Write(d.svg, d.width, height, pixels);
    }
    size_t read = 0;
    for (auto _ : state) {
        read = 0;
        for (const Drawing& d : drawings) {
            int height = 0;
            std::vector<uint8_t> pixels;
            read += cache.Read(d.svg, d.width, height, pixels);
        }
    }
    if (read != drawings.size()) state.SkipWithError("a stored sprite did not read back");
    state.counters["sprites"] = static_cast<double>(read);
}
BENCHMARK(BM_UiSpritesFromCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
