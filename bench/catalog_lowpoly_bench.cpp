/*
 * Times MakeLowPoly on one grainy picture, rendered on first use and shared by both runs, with the
 * benchmark's argument passed as its second parameter.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "lowpoly.h"
#include "scenes.h"

namespace {

// A photo-like 1920 x 1080 frame: a landscape with grain, so that every pixel differs a little
// from its neighbours, as in a camera's picture.
const Texture& Photo() {
    static const Texture photo = [] {
        Texture image;
        RenderScene("mountains", 1920, 1080, 7, image);
        uint32_t state = 12345;
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            for (int c = 0; c < 3; ++c) {
                state = state * 1664525u + 1013904223u;
                // The top four bits give 0 to 15, so grain runs from -8 to 7; the fixed seed
                // repeats it in each run.
                const int grain = static_cast<int>(state >> 28) - 8;
                const int value = image.pixels[i + c] + grain;
                // Without the clamp a dark 3 with grain -8 would wrap from -5 to 251.
                image.pixels[i + c] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
            }
        }
        return image;
    }();
    return photo;
}

void BM_LowPolyPhoto(benchmark::State& state) {
    // Fetched before the loop, so rendering the picture is not timed.
    const Texture& photo = Photo();
    std::string error;
    for (auto _ : state) {
        std::string svg = MakeLowPoly(photo, static_cast<int>(state.range(0)), 1, error);
        if (svg.empty()) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(svg);
    }
}
BENCHMARK(BM_LowPolyPhoto)->Arg(3000)->Arg(21844)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
