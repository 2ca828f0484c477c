// shardlume: the game in a window. The screens arrive with the game's own issues; until then the
// window shows an empty scene, and the shared flags (--screenshot, --script, --frames, --size)
// already work.
#include <SDL.h>

#include <cstdio>

#include "platform/backends/sdl_gl/desktop_backend.h"
#include "platform/backends/sdl_gl/sdl_audio.h"
#include "platform/core/log.h"
#include "platform/runtime/engine.h"
#include "platform/scene/components.h"

int main(int argc, char** argv) {
    DesktopBackend::Options options;
    std::vector<std::string> rest;
    std::string error;
    if (!DesktopBackend::ParseArguments(argc, argv, options, rest, error)) {
        std::fprintf(stderr, "shardlume: %s\n", error.c_str());
        return 2;
    }
    if (!rest.empty()) {
        std::fprintf(stderr, "shardlume: unknown argument %s\nusage: shardlume [--frames N] [--screenshot FILE.png "
                             "[--screenshot-frame N]] [--script FILE] [--size WxH] [--fixed-step SECONDS]\n",
                     rest[0].c_str());
        return 2;
    }
    DesktopBackend backend;
    if (!backend.Open(options, error)) {
        std::fprintf(stderr, "shardlume: %s\n", error.c_str());
        return 1;
    }
    if (auto audio = SdlAudio::Open(error)) {
        Audio::SetBackend(std::move(audio));
    } else {
        Log::Warning("Playing without sound: " + error);
    }
    Engine::Instance().RegisterScreen(0, [] {
        SceneObject* camera = Scene::Current().CreateObject("Main Camera");
        camera->localPosition = {0, 0, -10};
        camera->AddComponent<Camera>()->background = {0.08f, 0.09f, 0.12f, 1};
    });
    Engine::Instance().LoadScreen(0);
    const int status = backend.Run();
    Engine::Instance().Reset();
    Audio::SetBackend(nullptr);
    backend.Close();
    return status;
}
