// Pictures built to stall the triangulation: the whole import as the game runs it, on shapes whose
// clipping or hole joining used to take seconds to minutes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "hostile_pictures.h"
#include "import_loop.h"
#include "vector_import/mesh/runtime_import.h"
#include "vector_import/reader/global_settings.h"

namespace {

std::string Svg(const std::string& body) { return "<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"; }

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// A star of 12,000 corners, alternately 100 and 40 units from its centre.
std::string Star() {
    std::string points;
    for (int i = 0; i < 12000; ++i) {
        const double r = i % 2 == 0 ? 100 : 40, a = 2 * M_PI * i / 12000;
        points += Number(200 + r * std::cos(a)) + "," + Number(200 + r * std::sin(a)) + " ";
    }
    return Svg("<polygon points='" + points + "'/>");
}

// A square with 3,000 square holes in a grid.
std::string Holes() {
    std::string d = "M0 0H600V600H0Z";
    for (int k = 0; k < 3000; ++k) {
        d += " M" + std::to_string((k % 50) * 12 + 4) + " " + std::to_string((k / 50) * 10 + 3) + "h4v4h-4Z";
    }
    return Svg("<path fill-rule='evenodd' d='" + d + "'/>");
}

// 1,400 corners whose long sides all cross one another, filled even-odd.
std::string ZigZag() {
    std::string points;
    for (int i = 0; i < 700; ++i) points += std::to_string(i) + ",0 " + std::to_string(i + 700) + ",100 ";
    return Svg("<polygon fill-rule='evenodd' points='" + points + "'/>");
}

// 1,400 corners of a sharp zig-zag line, stroked.
std::string StrokedZigZag() {
    std::string points;
    for (int i = 0; i < 1400; ++i) points += std::to_string(i) + (i % 2 ? ",1000 " : ",0 ");
    return Svg("<polyline fill='none' stroke='#000' stroke-width='10' points='" + points + "'/>");
}

// A filled and stroked zig-zag of 1,400 corners whose closing side crosses every tooth.
std::string ClosedStrokedZigZag() {
    std::string points;
    for (int i = 0; i < 1400; ++i) points += std::to_string(i * 10) + (i % 2 ? ",100 " : ",0 ");
    return Svg("<polygon stroke='#000' stroke-width='4' points='" + points + "'/>");
}

// `steps` stairs, closed along their diagonal, which touches every step's corner.
std::string Staircase(int steps) {
    std::string d = "M0 0";
    for (int i = 0; i < steps; ++i) d += "h1v1";
    return Svg("<path d='" + d + "'/>");
}

void BM_HostileShape(benchmark::State& state, const std::string& svg) {
    Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
    ImportEachIteration(state, svg);
}

BENCHMARK_CAPTURE(BM_HostileShape, star_12000, Star())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileShape, square_with_3000_holes, Holes())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileShape, crossing_zigzag_1400, ZigZag())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileShape, stroked_zigzag_1400, StrokedZigZag())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileShape, closed_stroked_zigzag_1400, ClosedStrokedZigZag())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileShape, staircase_10000, Staircase(10000))->Unit(benchmark::kMillisecond);
// Sides crossing hundreds of others: the strict pass splits the rings thousands of times.
BENCHMARK_CAPTURE(BM_HostileShape, self_crossing_zigzag_1400, Svg(CrossingZigZag("nonzero")))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileShape, crossing_star_1400_evenodd, Svg(CrossingStar("evenodd")))
    ->Unit(benchmark::kMillisecond);
// Fails with the vertex limit's message (0 pieces).
BENCHMARK_CAPTURE(BM_HostileShape, over_vertex_limit_50000, Staircase(50000))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
