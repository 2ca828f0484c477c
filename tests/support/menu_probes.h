#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/runtime/engine.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/text.h"
#include "screen_kit/dialogs.h"

// What a menu test looks at: frames run until something holds, the error dialog, the toasts.
namespace MenuProbes {

// Frames of `dt` (with real time for the network) until `done` holds, for at most `seconds`.
template <typename F>
bool RunUntil(F done, double seconds, double dt) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        Engine::Instance().Step(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

inline SceneObject* ErrorDialog() { return DialogManager::instance ? DialogManager::instance->errorDialog : nullptr; }

inline bool ErrorShown() {
    SceneObject* d = ErrorDialog();
    auto* a = d ? d->GetComponent<Animator>() : nullptr;
    return a && a->GetInteger("DialogState") == 1;
}

// The toasts on screen, beside the dialogs' panel.
inline std::vector<std::string> Toasts() {
    std::vector<std::string> texts;
    if (!DialogManager::instance || !DialogManager::instance->gameObject->parent()) return texts;
    for (SceneObject* o : DialogManager::instance->gameObject->parent()->children())
        if (o->name == "Toast") texts.push_back(UiLayout::Find<Text>(o, "Title")->text);
    return texts;
}

}  // namespace MenuProbes
