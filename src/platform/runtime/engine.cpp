/*
 * Drives the frame: Step sets the scheduler's clock, runs input, updates, tasks and rendering in a
 * fixed order, then applies a requested screen change. LoadScreen only notes the index during a
 * frame, so a screen is not torn down while its objects are being updated. Reset puts the engine
 * and the services it drives back to their start.
 */
#include "platform/runtime/engine.h"

#include "platform/core/log.h"
#include "platform/input/back_request.h"
#include "platform/input/keyboard.h"
#include "platform/net/http.h"
#include "platform/runtime/scheduler.h"
#include "platform/scene/scene.h"

Engine& Engine::Instance() {
    static Engine engine;
    return engine;
}

void Engine::RegisterScreen(int index, ScreenBuilder builder) { screens[index] = std::move(builder); }

void Engine::LoadScreen(int index) {
    requestedScreen = index;
    if (!inFrame) ApplyScreenLoad();
}

void Engine::ApplyScreenLoad() {
    if (requestedScreen < 0) return;
    const int index = requestedScreen;
    // Cleared before the builder runs, so a LoadScreen made inside the builder is not wiped out.
    requestedScreen = -1;
    const auto found = screens.find(index);
    // An unknown index leaves the present screen up.
    if (found == screens.end()) {
        Log::Error("No screen is registered under index " + std::to_string(index));
        return;
    }
    Scene::Current().DestroyScreenObjects();
    currentScreen = index;
    found->second();
}

void Engine::Step(double delta) {
    Scheduler& scheduler = Scheduler::Instance();
    scheduler.deltaTime = delta;
    scheduler.time += delta;
    ++scheduler.frameCount;
    inFrame = true;
    pointerScript.Advance();
    Pointer::BeginFrame();
    Keyboard::BeginFrame();
    BackRequest::BeginFrame();
    if (routeInput) routeInput();
    Scene::Current().UpdateComponents();
    // Polled before ResumeDue, so a task waiting on a request that finishes here can go on in this
    // frame.
    Http::Poll();
    scheduler.ResumeDue();
    if (render) render();
    scheduler.ResumeEndOfFrame();
    inFrame = false;
    ApplyScreenLoad();
    // Comes after the screen load, so objects destroyed by the load are covered in this frame too.
    Scene::Current().FlushDestroyed();
}

void Engine::Pause(bool paused) { Scene::Current().PauseNotice(paused); }

double Engine::time() const { return Scheduler::Instance().time; }
double Engine::deltaTime() const { return Scheduler::Instance().deltaTime; }
long long Engine::frameCount() const { return Scheduler::Instance().frameCount; }

void Engine::Reset() {
    Scene::Current().DestroyEverything();
    Scheduler::Instance().EndAll();
    Scheduler& scheduler = Scheduler::Instance();
    scheduler.time = 0;
    scheduler.deltaTime = 0;
    scheduler.frameCount = 0;
    screens.clear();
    currentScreen = requestedScreen = -1;
    render = nullptr;
    routeInput = nullptr;
    pointerScript = PointerScript{};
    Pointer::Reset();
    Keyboard::Reset();
    BackRequest::Reset();
    quitRequested = false;
    Http::AbortAll();
}
