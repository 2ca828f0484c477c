#pragma once

#include <string>
#include <vector>

#include "platform/input/pointer.h"
#include "platform/runtime/engine.h"

// The backend every test runs on: no window, no clock of its own. Frames advance by a fixed or a
// scripted delta time, pointer events come from a script.
class HeadlessBackend {
public:
    static void RunFrames(int count, double deltaTime) {
        for (int i = 0; i < count; ++i) Engine::Instance().Step(deltaTime);
    }
    // One frame per entry, each lasting that many seconds.
    static void RunScripted(const std::vector<double>& deltaTimes) {
        for (double dt : deltaTimes) Engine::Instance().Step(dt);
    }
    static void UsePointerScript(const PointerScript& script) { Engine::Instance().SetPointerScript(script); }
};
