#pragma once

#include <functional>
#include <map>

#include "platform/input/pointer.h"

// The frame loop. One frame: input, Update of live components in creation order, tasks whose wait
// is over, render, end-of-frame tasks, a requested screen load, freeing destroyed objects.
class Engine {
public:
    using ScreenBuilder = std::function<void()>;

    static Engine& Instance();

    void RegisterScreen(int index, ScreenBuilder builder);
    // Takes effect at the end of the current frame (or at once between frames).
    void LoadScreen(int index);
    int CurrentScreen() const { return currentScreen; }

    // Runs one frame that lasted `deltaTime` seconds (the headless backend's fixed or scripted step).
    void Step(double deltaTime);
    // The app goes to the background or comes back.
    void Pause(bool paused);
    // The game asks to end: the backend ends its run after this frame, as when its window is closed.
    void Quit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

    double time() const;
    double deltaTime() const;
    long long frameCount() const;

    // Pointer events replayed frame by frame (the headless backend's input).
    void SetPointerScript(PointerScript script) {
        pointerScript = std::move(script);
        pointerScript.Start(frameCount());
    }
    const PointerScript& Script() const { return pointerScript; }

    // The UI's input step, right after the pointer and keys are read and before any Update (set
    // by the first canvas), so that the UI can take a press before the scene sees it.
    std::function<void()> routeInput;
    // Render hook a backend installs; headless runs without one.
    std::function<void()> render;
    // A fresh engine: every object and task gone, the clock at zero.
    void Reset();

private:
    void ApplyScreenLoad();
    std::map<int, ScreenBuilder> screens;
    PointerScript pointerScript;
    int currentScreen = -1;
    int requestedScreen = -1;
    bool inFrame = false;
    bool quitRequested = false;
};
