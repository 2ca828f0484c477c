// A cloud as large as the largest picture: 21,844 holders, each with its piece, every holder turning
// to face the camera every frame, the root turning too.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "platform/runtime/engine.h"
#include "platform/scene/components.h"
#include "platform/scene/scene.h"

namespace {

// Counts heap allocations, to show that a frame makes none.
size_t allocations = 0;

class FaceCamera : public Component {
public:
    void Update() override {
        if (Camera::main) gameObject->SetForward(Camera::main->gameObject->forward(), glm::vec3(0, 1, 0));
    }
};

class Spin : public Component {
public:
    void Update() override { gameObject->RotateAround(glm::vec3(0), glm::vec3(0.3f, 1, 0.2f), 0.5f); }
};

void BM_CloudFrame(benchmark::State& state) {
    constexpr int PIECES = 21844;
    Engine& engine = Engine::Instance();
    engine.Reset();
    Scene& scene = Scene::Current();
    scene.CreateObject("camera")->AddComponent<Camera>();
    SceneObject* root = scene.CreateObject("root");
    root->AddComponent<Spin>();
    for (int i = 0; i < PIECES; ++i) {
        SceneObject* holder = scene.CreateObject("holder", root);
        holder->localPosition = glm::vec3((i % 148) * 0.01f - 0.74f, (i / 148) * 0.01f - 0.74f, (i % 7) * 0.1f - 0.3f);
        holder->AddComponent<FaceCamera>();
        SceneObject* piece = scene.CreateObject("piece", holder);
        piece->SetPosition(glm::vec3(0));
        piece->AddComponent<MeshRenderer>()->vertices = {{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}};
    }
    engine.Step(1.0 / 60);  // Start runs once
    size_t before = allocations;
    for (auto _ : state) engine.Step(1.0 / 60);
    state.counters["objects"] = static_cast<double>(scene.ObjectCount());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
    engine.Reset();
}
BENCHMARK(BM_CloudFrame)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
