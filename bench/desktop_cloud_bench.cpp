// A cloud of 21,844 random one-triangle pieces turning every frame, drawn in a real window
// (run it under Xvfb: xvfb-run -a build/bin/desktop_cloud_bench).
#include <benchmark/benchmark.h>

#include <random>

#include "platform/backends/sdl_gl/desktop_backend.h"
#include "platform/runtime/engine.h"
#include "platform/scene/components.h"

namespace {

class Spin : public Component {
public:
    void Update() override { gameObject->RotateAround(glm::vec3(0), glm::vec3(0.3f, 1, 0.2f), 0.7f); }
};

class FaceCamera : public Component {
public:
    void Update() override { gameObject->SetForward(Camera::main->gameObject->forward()); }
};

void BM_DesktopCloudFrame(benchmark::State& state) {
    DesktopBackend backend;
    DesktopBackend::Options options;  // 540 x 960
    options.vsync = false;
    options.fixedDeltaTime = 1.0 / 60;
    options.maxFrames = 1;
    std::string error;
    Engine::Instance().Reset();
    if (!backend.Open(options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Scene& scene = Scene::Current();
    SceneObject* camera = scene.CreateObject("camera");
    camera->localPosition = {0, 0, -10};
    camera->AddComponent<Camera>();
    SceneObject* root = scene.CreateObject("root");
    root->AddComponent<Spin>();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-2.5f, 2.5f), depth(-1, 1), corner(-0.05f, 0.05f);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int i = 0; i < 21844; ++i) {
        SceneObject* holder = scene.CreateObject("holder", root);
        holder->localPosition = {spread(random), spread(random) * 1.6f, depth(random)};
        holder->AddComponent<FaceCamera>();
        auto* mesh = scene.CreateObject("piece", holder)->AddComponent<MeshRenderer>();
        mesh->vertices = {{corner(random), corner(random), 0}, {corner(random), corner(random), 0}, {corner(random), corner(random), 0}};
        mesh->triangles = {0, 1, 2};
        const MeshRenderer::Rgba8 c{static_cast<uint8_t>(channel(random)), static_cast<uint8_t>(channel(random)),
                                    static_cast<uint8_t>(channel(random)), 255};
        mesh->colors = {c, c, c};
        mesh->uv = {{0, 0}, {0, 0}, {0, 0}};
        mesh->batch = 1;
    }
    backend.Run();  // the cloud's vertex buffer is made here
    for (auto _ : state) backend.Run();
    state.counters["draw_calls"] = backend.DrawCalls();
    backend.Close();
    Engine::Instance().Reset();
}
BENCHMARK(BM_DesktopCloudFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
