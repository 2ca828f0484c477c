// A cloud of 21,844 random one-triangle pieces turning every frame, drawn in a real window
// (run it under Xvfb: xvfb-run -a -s "-screen 0 1024x1024x24" build/bin/desktop_cloud_bench), built as
// the game builds it: the holders face the camera, the cloud kept as data. Four figures: the whole frame
// (Mesa's software rasteriser dominates it); the main thread's CPU time inside the renderer's Render(),
// without the swap that waits for the rasteriser (Mesa's own work for the draw calls is in it: it shades
// vertices on this thread); the renderer's own CPU work alone, its Prepare(), with the heap allocations
// it makes per frame; and the game's own CPU a frame, the driver's work left out: the update phase up to
// the render hook, and Prepare(), measured while the driver's work of every frame runs between them.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <random>

#include "game/puzzle/rotation_center.h"
#include "platform/backends/sdl_gl/desktop_backend.h"
#include "platform/backends/sdl_gl/gl_renderer.h"
#include "platform/runtime/engine.h"
#include "platform/scene/components.h"

namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The root turning, then its holders facing the camera, as the game's root does.
class Spin : public Component {
public:
    PieceCloud* cloud = nullptr;
    SceneObject* camera = nullptr;
    void Update() override {
        gameObject->RotateAround(glm::vec3(0), glm::vec3(0.3f, 1, 0.2f), 0.7f);
        if (cloud) FaceCloud(*cloud, camera);
    }
};

// The first thing of every update phase: when it began, on the main thread's CPU clock.
class FrameStart : public Component {
public:
    double at = 0;
    void Update() override { at = ThreadSeconds(); }
};

// Opens the window and builds the cloud; false (with the reason given to the benchmark) without a display.
bool OpenCloud(benchmark::State& state, DesktopBackend& backend) {
    DesktopBackend::Options options;  // 540 x 960
    options.vsync = false;
    options.fixedDeltaTime = 1.0 / 60;
    options.maxFrames = 1;
    std::string error;
    Engine::Instance().Reset();
    if (!backend.Open(options, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    Scene& scene = Scene::Current();
    scene.CreateObject("frame start")->AddComponent<FrameStart>();
    SceneObject* camera = scene.CreateObject("camera");
    camera->localPosition = {0, 0, -10};
    camera->AddComponent<Camera>();
    SceneObject* root = scene.CreateObject("root");
    Spin* spin = root->AddComponent<Spin>();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-2.5f, 2.5f), depth(-1, 1), corner(-0.05f, 0.05f);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int i = 0; i < 21844; ++i) {
        SceneObject* holder = scene.CreateObject("holder", root);
        holder->localPosition = {spread(random), spread(random) * 1.6f, depth(random)};
        holder->AddComponent<LookAtCamera>();
        auto* mesh = scene.CreateObject("piece", holder)->AddComponent<MeshRenderer>();
        mesh->vertices = {{corner(random), corner(random), 0},
                          {corner(random), corner(random), 0},
                          {corner(random), corner(random), 0}};
        mesh->triangles = {0, 1, 2};
        const MeshRenderer::Rgba8 c{static_cast<uint8_t>(channel(random)), static_cast<uint8_t>(channel(random)),
                                    static_cast<uint8_t>(channel(random)), 255};
        mesh->colors = {c, c, c};
        mesh->uv = {{0, 0}, {0, 0}, {0, 0}};
        mesh->batch = 1;
    }
    spin->cloud = root->AddComponent<PieceCloud>();
    spin->camera = camera;
    GatherCloud(*spin->cloud, 1);
    backend.Run();  // the cloud's vertex buffer is made here
    return true;
}

void BM_DesktopCloudFrame(benchmark::State& state) {
    DesktopBackend backend;
    if (!OpenCloud(state, backend)) return;
    for (auto _ : state) backend.Run();
    state.counters["draw_calls"] = backend.DrawCalls();
    backend.Close();
    Engine::Instance().Reset();
}
BENCHMARK(BM_DesktopCloudFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The time is the main thread's CPU time inside Render(); render_wall_ms is its wall time.
void BM_RendererCpu(benchmark::State& state) {
    DesktopBackend backend;
    if (!OpenCloud(state, backend)) return;
    Engine& engine = Engine::Instance();
    const std::function<void()> render = engine.render;
    double cpu = 0, wall = 0;
    size_t made = 0;
    engine.render = [&] {
        const size_t before = allocations;
        const double cpuStart = ThreadSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        render();
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        cpu = ThreadSeconds() - cpuStart;
        made += allocations - before;
    };
    double wallTotal = 0;
    for (auto _ : state) {
        backend.Run();
        state.SetIterationTime(cpu);
        wallTotal += wall;
    }
    state.counters["render_allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    state.counters["render_wall_ms"] = benchmark::Counter(wallTotal * 1000, benchmark::Counter::kAvgIterations);
    engine.render = render;
    backend.Close();
    engine.Reset();
}
BENCHMARK(BM_RendererCpu)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// Prepare() of a renderer of the bench's own (the backend's context is current), timed on the main
// thread's CPU clock; Draw() follows it as Render() would.
void BM_RendererPrepareInWindow(benchmark::State& state) {
    DesktopBackend backend;
    if (!OpenCloud(state, backend)) return;
    Engine& engine = Engine::Instance();
    const std::function<void()> render = engine.render;
    {
        GlRenderer renderer;
        double cpu = 0;
        size_t made = 0;
        engine.render = [&] {
            const size_t before = allocations;
            const double start = ThreadSeconds();
            renderer.Prepare(Scene::Current());
            cpu = ThreadSeconds() - start;
            made += allocations - before;
            renderer.Draw(540, 960);
        };
        backend.Run();  // this renderer makes its vertex buffer
        made = 0;
        for (auto _ : state) {
            backend.Run();
            state.SetIterationTime(cpu);
        }
        state.counters["allocs_per_frame"] =
            benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
        engine.render = render;
    }
    backend.Close();
    engine.Reset();
}
// A set number of frames: the time counted is a small part of each, and a minimum time would take thousands.
BENCHMARK(BM_RendererPrepareInWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

// The game's own CPU a frame in the window: from the start of the update phase to the render hook, and
// the renderer's Prepare(); the driver's Draw() runs after it, every frame, and is given apart (driver_ms).
void BM_GameCpuInWindow(benchmark::State& state) {
    DesktopBackend backend;
    if (!OpenCloud(state, backend)) return;
    Engine& engine = Engine::Instance();
    const std::function<void()> render = engine.render;
    FrameStart* start = nullptr;
    if (SceneObject* o = Scene::Current().Find("frame start")) start = o->GetComponent<FrameStart>();
    {
        GlRenderer renderer;
        double update = 0, prepare = 0, draw = 0;
        engine.render = [&] {
            const double begin = ThreadSeconds();
            update = begin - start->at;
            renderer.Prepare(Scene::Current());
            const double prepared = ThreadSeconds();
            prepare = prepared - begin;
            renderer.Draw(540, 960);
            draw = ThreadSeconds() - prepared;
        };
        backend.Run();
        double updateTotal = 0, prepareTotal = 0, drawTotal = 0;
        for (auto _ : state) {
            backend.Run();
            state.SetIterationTime(update + prepare);
            updateTotal += update;
            prepareTotal += prepare;
            drawTotal += draw;
        }
        const auto perFrame = [](double seconds) {
            return benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
        };
        state.counters["update_ms"] = perFrame(updateTotal);
        state.counters["prepare_ms"] = perFrame(prepareTotal);
        state.counters["driver_ms"] = perFrame(drawTotal);
        state.counters["pieces"] = 21844;
        engine.render = render;
    }
    backend.Close();
    engine.Reset();
}
BENCHMARK(BM_GameCpuInWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
