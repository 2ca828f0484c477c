// A cloud as large as the largest picture: 21,844 holders, each with its piece, every holder turning
// to face the camera every frame, the root turning too (the cloud kept as data, as the game builds it). Three figures:
// a live frame of the scene (no renderer); the renderer's own per-frame CPU work for that scene, without a window (what
// it draws, worked out without OpenGL); and the frame of the solve, which takes the whole cloud down.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"

#include <chrono>
#include <cstdlib>
#include <new>

#include "game/puzzle/rotation_center.h"
#include "platform/backends/sdl_gl/gl_renderer.h"
#include "platform/runtime/engine.h"
#include "platform/scene/components.h"
#include "platform/scene/scene.h"

namespace {

constexpr int PIECES = 21844;

class Spin : public Component {
public:
    void Update() override { gameObject->RotateAround(glm::vec3(0), glm::vec3(0.3f, 1, 0.2f), 0.5f); }
};

// The scene the game builds for a picture: camera, root with the flat picture as its first child,
// then one holder (facing the camera) with one piece per triangle.
RotationCenter* BuildCloud(Scene& scene) {
    SceneObject* camera = scene.CreateObject("camera");
    camera->localPosition = {0, 0, -10};
    camera->AddComponent<Camera>();
    SceneObject* root = scene.CreateObject("root");
    SceneObject* picture = scene.CreateObject("picture", root);
    auto* center = root->AddComponent<RotationCenter>();
    center->imageSR = picture->AddComponent<SpriteRenderer>();
    picture->AddComponent<SpriteMask>();
    for (int i = 0; i < PIECES; ++i) {
        SceneObject* holder = scene.CreateObject("holder");
        holder->SetParent(root, true);
        holder->AddComponent<LookAtCamera>();
        holder->SetPosition(glm::vec3((i % 148) * 0.01f - 0.74f, (i / 148) * 0.01f - 0.74f, (i % 7) * 0.1f - 0.3f));
        SceneObject* piece = scene.CreateObject("piece", holder);
        piece->SetPosition(glm::vec3(0));
        piece->SetRotation(glm::quat(1, 0, 0, 0));
        auto* mesh = piece->AddComponent<MeshRenderer>();
        mesh->vertices = {{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}};
        mesh->triangles = {0, 1, 2};
        mesh->colors = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
        mesh->uv = {{0, 0}, {0, 0}, {0, 0}};
        mesh->batch = 1;
    }
    picture->activeSelf = false;  // hidden while the cloud is live
    // Kept as data, as the game's build leaves it.
    center->cloud = root->AddComponent<PieceCloud>();
    center->cloudCamera = camera;
    GatherCloud(*center->cloud, 1);
    return center;
}

void BM_CloudFrame(benchmark::State& state) {
    Engine& engine = Engine::Instance();
    engine.Reset();
    Scene& scene = Scene::Current();
    RotationCenter* center = BuildCloud(scene);
    center->gameObject->AddComponent<Spin>();
    engine.Step(1.0 / 60);  // Start runs once
    for (auto _ : state) engine.Step(1.0 / 60);
    // Counted apart from the timed frames, whose loop has allocations of its own now and then.
    constexpr int COUNTED = 100;
    const size_t before = allocations;
    for (int i = 0; i < COUNTED; ++i) engine.Step(1.0 / 60);
    const size_t made = allocations - before;
    state.counters["objects"] = static_cast<double>(scene.ObjectCount());
    state.counters["allocs_per_frame"] = static_cast<double>(made) / COUNTED;
    engine.Reset();
}
BENCHMARK(BM_CloudFrame)->Unit(benchmark::kMillisecond);

void BM_RendererPrepare(benchmark::State& state) {
    Engine& engine = Engine::Instance();
    engine.Reset();
    Scene& scene = Scene::Current();
    RotationCenter* center = BuildCloud(scene);
    center->gameObject->AddComponent<Spin>();
    RenderList list;
    engine.Step(1.0 / 60);
    list.Build(scene);  // the cloud's vertex list is made here
    for (auto _ : state) {
        engine.Step(1.0 / 60);
        const auto start = std::chrono::steady_clock::now();
        list.Build(scene);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    constexpr int COUNTED = 100;
    size_t made = 0;
    for (int i = 0; i < COUNTED; ++i) {
        engine.Step(1.0 / 60);
        const size_t before = allocations;
        list.Build(scene);
        made += allocations - before;
    }
    state.counters["pieces"] =
        list.pieceClouds.empty() ? 0.0 : static_cast<double>(list.pieceClouds.begin()->second->count);
    state.counters["allocs_per_frame"] = static_cast<double>(made) / COUNTED;
    engine.Reset();
}
BENCHMARK(BM_RendererPrepare)->Unit(benchmark::kMillisecond)->UseManualTime();

// The frame in which the cloud comes home: the finish removes every holder, then the frame frees them.
void BM_SolveFrame(benchmark::State& state) {
    Engine& engine = Engine::Instance();
    for (auto _ : state) {
        engine.Reset();
        RotationCenter* center = BuildCloud(Scene::Current());
        engine.Step(1.0 / 60);
        center->gameObject->localRotation = glm::angleAxis(glm::radians(0.5f), glm::vec3(0, 1, 0));
        center->started = true;
        center->canRotate = false;
        const auto start = std::chrono::steady_clock::now();
        engine.Step(1.0 / 60);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (center->started || center->gameObject->children().size() != 1)
            state.SkipWithError("the cloud was not solved");
    }
    state.counters["objects_left"] = static_cast<double>(Scene::Current().ObjectCount());
    engine.Reset();
}
BENCHMARK(BM_SolveFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
