// What one catalogue image costs the main thread in Util::CreateSprite: a demo thumbnail, the
// largest images the game takes (1024 x 1024, flat grey and noise, both scaled down to half), and
// a decompression bomb of 8192 x 8192 that its header refuses.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "hostile_images.h"
#include "platform/core/file_system.h"
#include "platform/image/png_encoder.h"
#include "platform/util/util.h"

namespace {

std::vector<uint8_t> Noise(int side) {
    std::mt19937 random(7);
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    for (uint8_t& b : rgba) b = static_cast<uint8_t>(random());
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return PngEncoder::EncodeRgba(side, side, rgba);
}

void BM_CreateSprite(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    switch (state.range(0)) {
        case 0: bytes = FileSystem::ReadAllBytes(SHARDLUME_ASSETS "/catalogue/thumbs/sea/coral.png"); break;
        case 1: bytes = FlatGreyPng(1024, 1024); break;
        case 2: bytes = Noise(1024); break;
        default: bytes = FlatGreyPng(8192, 8192); break;
    }
    int width = 0;
    for (auto _ : state) {
        const auto sprite = Util::CreateSprite(bytes);
        width = sprite->texture->width;
        benchmark::DoNotOptimize(sprite);
    }
    state.counters["file_kb"] = static_cast<double>(bytes.size()) / 1024.0;
    state.counters["texture_width"] = width;
}
BENCHMARK(BM_CreateSprite)->DenseRange(0, 3)->ArgName("image")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
